#!/bin/sh
# Tempora under WWIV 5, with DOOR.SYS (not DOOR32.SYS: WWIV writes its line
# 9 in seconds). Copied into the door directory with wwiv-time, it is the
# chain's Filename, followed by %N (the instance number) and %R (the path of
# the DOOR.SYS WWIV writes for the chain), with Exec Mode STDIO:
#   /var/lib/tempora/wwiv.sh %N %R
# WWIV reads no drop file back; wwiv-time puts the caller's minutes into the
# user record, which WWIV reads again after the chain.
cd "$(dirname "$0")" || exit 1
log=stderr.log
if ! true 2>/dev/null >>"$log"; then
	logger -t tempora "cannot write $PWD/$log: the door's notices go to the system log only"
	log=/dev/null
fi
{ printf '%s\r\n' "$2"; tail -n +2 tempora.cfg; } > "node$1.cfg"
exec @bindir@/tempora "node$1.cfg" /TIME=EXEC:./wwiv-time 2>>"$log"
