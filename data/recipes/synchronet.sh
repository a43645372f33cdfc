#!/bin/sh
# Tempora under Synchronet. In SCFG, External Programs > Online Programs
# (Doors), the door's Command Line is this script's path, with: Native
# Executable/Script Yes, I/O standard, drop file the 52-line DOOR.SYS,
# Program Can Modify User Data Yes. Synchronet gives the node directory
# (where it wrote DOOR.SYS) in SBBSNODE and the node number in SBBSNNUM.
cd "${TEMPORA_DIR:-/var/lib/tempora}" || exit 1
cfg="node${SBBSNNUM:-1}.cfg"
{ printf '%s\r\n' "${SBBSNODE%/}/DOOR.SYS"; tail -n +2 tempora.cfg; } > "$cfg"
exec "${TEMPORA:-tempora}" "$cfg" /TIME=SBBS 2>>stderr.log
