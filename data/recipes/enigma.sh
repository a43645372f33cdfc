#!/bin/sh
# Tempora under ENiGMA 1/2: in the door's menu entry (module abracadabra),
# cmd is this script's path and args are ["{node}", "{dropFilePath}"], with
# dropFileType DOOR32 and io stdio. ENiGMA has no per-call time limit, so
# the caller's time goes nowhere; the bank keeps its accounts.
cd "${TEMPORA_DIR:-/var/lib/tempora}" || exit 1
cfg="node$1.cfg"
{ printf '%s\r\n' "$2"; tail -n +2 tempora.cfg; } > "$cfg"
exec "${TEMPORA:-tempora}" "$cfg" /TIME=NONE 2>>stderr.log
