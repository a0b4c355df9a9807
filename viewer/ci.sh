#!/usr/bin/env bash
# Installs what the viewer's build and tests need on a fresh Debian machine,
# builds the page and runs the end-to-end tests in headless Chromium.
set -euo pipefail
cd "$(dirname "$0")"

if [ ! -x /usr/bin/chromium ]; then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq chromium >/dev/null
fi
if ! command -v npm >/dev/null; then
  echo "error: node and npm are needed (Node 20 or later)" >&2
  exit 1
fi

npm ci --no-audit --no-fund
npm run build
# The page in the repository must be the one the sources build.
if git rev-parse --is-inside-work-tree >/dev/null 2>&1 && ! git diff --quiet -- dist/index.html; then
  echo "error: viewer/dist/index.html is out of date: run 'npm run build' in viewer/ and commit it" >&2
  exit 1
fi
npm test
