#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs what the viewer's build and tests need on a fresh Debian machine, builds the tools
# for WebAssembly and the page (tools/build-page), and runs the unit tests and the end-to-end
# tests in headless Chromium.
set -euo pipefail
cd "$(dirname "$0")"

[ -x /usr/bin/chromium ] || ../tools/install-deps chromium >/dev/null
../tools/build-page
npm run lint
# The Cancel test and the one-hour benchmark use the recording generator of the native build.
if [ ! -x ../build/release/tools/ibtgen ]; then
  (cd .. && cmake --preset release >/dev/null && cmake --build --preset release --target ibtgen)
fi
npm test
