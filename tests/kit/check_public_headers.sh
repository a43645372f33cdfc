#!/bin/sh
# The bank against the door kit's installed headers: every source of the
# bank (src/app) and its main.cpp is preprocessed with the installed include
# directory as the only place for the framework's headers, so an include of
# a header the kit keeps private fails here. And every installed header
# must find all it includes among the installed ones.
#
#   check_public_headers.sh CXX INCLUDE_DIR SOURCE_DIR [SOURCE...]
#
# SOURCE_DIR holds app/ and main.cpp; the SOURCEs (relative to it) default
# to all of them.
set -eu
cxx=$1 include=$2 source=$3
shift 3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The bank's own headers and sources, copied away from the framework's
# private headers that lie beside them under src/.
cp -R "$source/app" "$work/app"
[ -f "$source/main.cpp" ] && cp "$source/main.cpp" "$work/main.cpp"
if [ $# -eq 0 ]; then
  set -- $(cd "$work" && find app -name '*.cpp' | sort) main.cpp
fi

status=0
check() {  # FILE WHAT
  if ! out=$("$cxx" -std=c++20 -MM -I"$work" -I"$include" "$1" 2>&1); then
    missing=$(printf '%s\n' "$out" | sed -n 's/.*fatal error: \([^:]*\): No such file.*/\1/p;s/.*fatal error: .\([^ ]*\). file not found.*/\1/p')
    echo "$2 needs a header the door kit does not publish: ${missing:-?}" >&2
    echo "  (a header the bank needs belongs to the framework tier: add it to" \
      "TEMPORA_DOOR_KIT_HEADERS in src/kit/CMakeLists.txt, or include it no more)" >&2
    printf '%s\n' "$out" | head -5 >&2
    status=1
  fi
}
for file in "$@"; do
  check "$work/$file" "$file"
done
for header in $(cd "$include" && find . -name '*.h' | sort); do
  check "$include/$header" "installed ${header#./}"
done
exit $status
