#!/bin/sh
# Installs the Debian packages that a make target needs, when any is missing.
#
#   scripts/install-deps.sh [--dry-run] [GROUP...]     (default: build test)
#
# Groups: build (make), test (make test), bench (make bench), fuzz (make fuzz),
# clang (a build with clang) and format (clang-format, the formatting check).
# Nothing is done when every package is installed. --dry-run (or DRY_RUN=1)
# says what would be installed and installs nothing. Package names are the
# unversioned ones that Debian 12 and 13 and Ubuntu 24.04 all have (on
# Ubuntu some are in "universe"). On a system without dpkg and apt the script
# says which packages to install and exits with status 1.
set -eu

# What `make` builds with: the door, the tools and the test programs.
build_pkgs="cmake ninja-build g++ make pkg-config libncurses-dev libgtest-dev"
# What the tests run beside the test programs, and the clang build and the
# format check of `make test`.
test_pkgs="socat python3 python3-pyte faketime clang clang-format clang-tidy"
# The web demo (make demo-web) and its browser test inside `make test`:
# Chromium, the terminal's font, and node with npm unless a node is
# installed already.
# Debian calls the browser chromium; Ubuntu only has chromium-browser (which
# installs it as a snap).
browser="chromium"
if command -v apt-cache >/dev/null 2>&1 && ! apt-cache show chromium >/dev/null 2>&1 &&
  apt-cache show chromium-browser >/dev/null 2>&1; then
  browser="chromium-browser"
fi
browser_pkgs="$browser fonts-dejavu-core"
command -v node >/dev/null 2>&1 || browser_pkgs="$browser_pkgs nodejs"
command -v npm >/dev/null 2>&1 || browser_pkgs="$browser_pkgs npm"
bench_pkgs="libbenchmark-dev"
# clang's default version and its runtime (libFuzzer, sanitizers).
fuzz_pkgs="clang libclang-rt-dev"
clang_pkgs="clang"
format_pkgs="clang-format"

dry_run=${DRY_RUN:-0}
groups=""
for arg in "$@"; do
  case $arg in
    --dry-run | -n) dry_run=1 ;;
    build | test | bench | fuzz | clang | format) groups="$groups $arg" ;;
    *)
      echo "usage: $0 [--dry-run] [build|test|bench|fuzz|clang|format]..." >&2
      exit 2
      ;;
  esac
done
[ -n "$groups" ] || groups="build test"

wanted=""
for g in $groups; do
  case $g in
    build) wanted="$wanted $build_pkgs" ;;
    test) wanted="$wanted $test_pkgs $browser_pkgs" ;;
    bench) wanted="$wanted $bench_pkgs" ;;
    fuzz) wanted="$wanted $fuzz_pkgs" ;;
    clang) wanted="$wanted $clang_pkgs" ;;
    format) wanted="$wanted $format_pkgs" ;;
  esac
done

have() { command -v "$1" >/dev/null 2>&1; }

if ! have dpkg-query || ! have apt-get; then
  echo "This system has no dpkg and apt-get, so the packages cannot be checked or installed here."
  echo "Install the equivalents of these Debian packages with the system's own package manager:"
  echo " $wanted"
  exit 1
fi

missing=""
for p in $wanted; do
  case " $missing " in *" $p "*) continue ;; esac
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" ||
    missing="$missing $p"
done
if [ -z "$missing" ]; then
  [ "$dry_run" = 1 ] && echo "Nothing to install: every package for $(echo $groups) is there."
  exit 0
fi

if [ "$dry_run" = 1 ]; then
  echo "Would install:$missing"
  # apt's own simulation counts what they pull in too; it needs no root.
  apt-get -s -q install $missing 2>/dev/null | grep 'newly installed' || true
  exit 0
fi

if [ "$(id -u)" -eq 0 ]; then
  sudo=""
elif have sudo; then
  sudo="sudo"
else
  echo "Missing packages:$missing"
  echo "Install them as root: apt-get install$missing"
  exit 1
fi
echo "Installing:$missing"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -q
$sudo apt-get install -y -q $missing
