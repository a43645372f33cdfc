#!/bin/sh
# After the door, for a BBS that applies the exchange file itself (the
# default route, /TIME=EXCHANGE): prints the minutes the caller's time is to
# change by and sets the total back to 0 for the next caller. Run it in the
# BBS main directory (DOOR.SYS line 33), or give the exchange directory.
cd "${1:-.}" || exit 1
[ -f nwork/doors.tmp ] || { echo 0; exit 0; }
echo $(( $(od -An -t d2 -N2 nwork/doors.tmp) ))
printf '\000\000' | dd of=nwork/doors.tmp bs=1 count=2 conv=notrunc 2>/dev/null
