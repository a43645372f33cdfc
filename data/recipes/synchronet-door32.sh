#!/bin/sh
# Tempora under Synchronet, with DOOR32.SYS. Copied into the door directory,
# it is the door's Command Line in SCFG (External Programs > Online Programs
# (Doors)), followed by %f (the drop file's path) and %# (the node number):
#   /var/lib/tempora/synchronet-door32.sh %f %#
# It runs the door in its own directory; the guide lists the other settings.
cd "$(dirname "$0")" || exit 1
log=stderr.log
if ! true 2>/dev/null >>"$log"; then
	logger -t tempora "cannot write $PWD/$log: the door's notices go to the system log only"
	log=/dev/null
fi
{ printf '%s\r\n' "$1"; tail -n +2 tempora.cfg; } > "node$2.cfg"
exec @bindir@/tempora "node$2.cfg" /TIME=SBBS /KEY=ALIAS 2>>"$log"
