#!/bin/sh
# Tempora under ENiGMA 1/2, with DOOR32.SYS. Copied into the door directory,
# it is the cmd of the door's menu entry (module abracadabra), with args
# ["{node}", "{dropFilePath}"], dropFileType DOOR32 and io stdio:
#   cmd: /var/lib/tempora/enigma-door32.sh
# It runs the door in its own directory; the guide lists the other settings.
cd "$(dirname "$0")" || exit 1
log=stderr.log
if ! true 2>/dev/null >>"$log"; then
	logger -t tempora "cannot write $PWD/$log: the door's notices go to the system log only"
	log=/dev/null
fi
{ printf '%s\r\n' "$2"; tail -n +2 tempora.cfg; } > "node$1.cfg"
exec @bindir@/tempora "node$1.cfg" /TIME=NONE /KEY=ALIAS 2>>"$log"
