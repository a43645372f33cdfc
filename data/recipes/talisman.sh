#!/bin/sh
# Tempora under Talisman: Talisman runs the door's script with the node
# number and the caller's socket, and writes temp/NODE/door32.sys under its
# own directory, which it does not pass: set TALISMAN_DIR below to it. The
# DOOR32.SYS names the socket, which the door takes as the caller's line.
# Talisman reads nothing back: the caller's time goes nowhere, as under
# Mystic.
TALISMAN_DIR=${TALISMAN_DIR:-/opt/talisman}
cd "$(dirname "$0")" || exit 1
log=stderr.log
if ! true 2>/dev/null >>"$log"; then
	logger -t tempora "cannot write $PWD/$log: the door's notices go to the system log only"
	log=/dev/null
fi
{ printf '%s\r\n' "$TALISMAN_DIR/temp/$1/door32.sys"; tail -n +2 tempora.cfg; } > "node$1.cfg"
exec @bindir@/tempora "node$1.cfg" /TIME=NONE 2>>"$log"
