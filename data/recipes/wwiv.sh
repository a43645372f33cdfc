#!/bin/sh
# Tempora under WWIV 5: the chain's command line is this script's path
# followed by the node number and the path of the DOOR.SYS WWIV writes for
# the chain (not DOOR32.SYS: WWIV writes its line 9 in seconds). WWIV reads
# no drop file back; wwiv-time puts the caller's minutes into the user
# record, which WWIV reads again after the chain.
cd "${TEMPORA_DIR:-/var/lib/tempora}" || exit 1
cfg="node$1.cfg"
{ printf '%s\r\n' "$2"; tail -n +2 tempora.cfg; } > "$cfg"
exec "${TEMPORA:-tempora}" "$cfg" /TIME=EXEC:./wwiv-time 2>>stderr.log
