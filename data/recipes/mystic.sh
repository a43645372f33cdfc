#!/bin/sh
# Tempora under Mystic 1.10, with DOOR32.SYS. Copied into the door
# directory, the menu command runs it (through /bin/sh) with the node number
# and the path of the DOOR32.SYS Mystic writes, in this order.
# Mystic keeps the session's timer in memory and reads nothing back, so no
# route can change the caller's time there: the bank keeps its accounts, and
# what callers deposit they keep today too (set deposits per day to 0 in
# tempora.cfg if that must not be).
cd "$(dirname "$0")" || exit 1
log=stderr.log
if ! true 2>/dev/null >>"$log"; then
	logger -t tempora "cannot write $PWD/$log: the door's notices go to the system log only"
	log=/dev/null
fi
{ printf '%s\r\n' "$2"; tail -n +2 tempora.cfg; } > "node$1.cfg"
exec @bindir@/tempora "node$1.cfg" /TIME=NONE 2>>"$log"
