#!/bin/sh
# Soak: 32 door processes at once on one account file and one exchange file,
# each a scripted caller on a pty of its own, for a bounded time; then the
# files are checked. Usage: tests/soak/run.sh BUILD_DIR [soak.py options]
set -eu
build=${1:?usage: $0 BUILD_DIR [options]}
shift
here=$(cd "$(dirname "$0")" && pwd)
exec python3 "$here/soak.py" --bin "$build/tempora" --source "$here/../.." \
  --seconds "${SOAK_SECONDS:-90}" "$@"
