#!/usr/bin/env bash
# Installs what the viewer's build and tests need on a fresh Debian machine,
# builds the page and runs the end-to-end tests in headless Chromium.
set -euo pipefail
cd "$(dirname "$0")"

missing=()
[ -x /usr/bin/chromium ] || missing+=(chromium)
command -v npm >/dev/null || missing+=(nodejs npm)
if [ ${#missing[@]} -gt 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  # Wait for another installation that holds the package lock rather than fail.
  apt-get install -y -qq -o DPkg::Lock::Timeout=600 "${missing[@]}" >/dev/null
fi
if [ "$(node -p 'process.versions.node.split(".")[0]')" -lt 20 ]; then
  echo "error: node $(node --version) is too old: Node 20 or later is needed" >&2
  exit 1
fi

npm ci --no-audit --no-fund
npm run lint
npm run build
# The page in the repository must be the one the sources build.
if git rev-parse --is-inside-work-tree >/dev/null 2>&1 && ! git diff --quiet -- dist/index.html; then
  echo "error: viewer/dist/index.html is out of date: run 'npm run build' in viewer/ and commit it" >&2
  exit 1
fi
npm test
