#!/bin/sh
# Installs the web demo's npm packages into web/node_modules, exactly as
# web/package-lock.json pins them, when they are missing or the lock file
# has changed since. Install scripts of the packages are not run.
set -e
cd "$(dirname "$0")/../web"
if ! command -v npm >/dev/null 2>&1; then
  echo "web demo: npm is not installed (scripts/install-deps.sh installs it)" >&2
  exit 1
fi
stamp=node_modules/.tempora-package-lock.json
if [ -f "$stamp" ] && cmp -s package-lock.json "$stamp"; then exit 0; fi
echo "Installing the web demo's npm packages (web/package-lock.json)"
npm ci --ignore-scripts --no-audit --no-fund --loglevel=error
cp package-lock.json "$stamp"
