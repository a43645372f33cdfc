#!/bin/sh
# Tempora under Mystic 1.10: the menu command runs this script (through
# /bin/sh) with the node number and the path of the DOOR32.SYS Mystic
# writes. Mystic keeps the session's timer in memory and reads nothing
# back, so no route can change the caller's time there: the bank keeps its
# accounts, and what callers deposit they keep today too (set deposits per
# day to 0 in tempora.cfg if that must not be).
cd "${TEMPORA_DIR:-/var/lib/tempora}" || exit 1
cfg="node$1.cfg"
{ printf '%s\r\n' "$2"; tail -n +2 tempora.cfg; } > "$cfg"
exec "${TEMPORA:-tempora}" "$cfg" /TIME=NONE 2>>stderr.log
