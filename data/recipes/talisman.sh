#!/bin/sh
# Tempora under Talisman: Talisman runs the door's script with the node
# number and the caller's socket, and writes temp/NODE/door32.sys under its
# directory (TALISMAN_DIR here). The DOOR32.SYS names the socket, which the
# door takes as the caller's line. Talisman reads nothing back: the caller's
# time goes nowhere, as under Mystic.
cd "${TEMPORA_DIR:-/var/lib/tempora}" || exit 1
cfg="node$1.cfg"
{ printf '%s\r\n' "${TALISMAN_DIR:-/opt/talisman}/temp/$1/door32.sys"; tail -n +2 tempora.cfg; } > "$cfg"
exec "${TEMPORA:-tempora}" "$cfg" /TIME=NONE 2>>stderr.log
