#!/bin/sh
# Installs the Debian packages the build and the tests need, when any is missing.
set -e
pkgs="cmake ninja-build g++ make pkg-config libncurses-dev googletest libgtest-dev libbenchmark-dev clang clang-format libclang-rt-14-dev socat python3 python3-pyte"
# The web demo (make demo-web) and its browser test: Chromium, the
# terminal's font, and node with npm unless a node is installed already.
web_pkgs="chromium fonts-dejavu-core"
command -v node >/dev/null 2>&1 || web_pkgs="$web_pkgs nodejs"
command -v npm >/dev/null 2>&1 || web_pkgs="$web_pkgs npm"
pkgs="$pkgs $web_pkgs"
missing=""
for p in $pkgs; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
[ -z "$missing" ] && exit 0
echo "Installing:$missing"
if [ "$(id -u)" -eq 0 ]; then sudo=""; else sudo="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -q
$sudo apt-get install -y -q $missing
