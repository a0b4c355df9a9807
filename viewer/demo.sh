#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Makes a demo of the viewer: runs sesscan and runpick on a recording and
# writes viewer/demo/demo.html, the page with both documents already loaded.
#
#   viewer/demo.sh [RECORDING.ibt]
#
# Without a recording the project's generator makes one (when it is built),
# otherwise the example recording two-laps-gps.ibt is used (from shared/examples
# beside the project, or from the folder VIEWER_RECORDINGS names).
# Needs Node 20 or later.
# Needs the built tools in build/release (cmake --preset release && cmake --build --preset release).
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/.." && pwd)"
bin="$root/build/release"
out="$here/demo"

# Node runs the lap choice and the page embedding: check for it before anything runs.
if ! command -v node >/dev/null; then
  echo "error: node is needed (Node 20 or later); on Debian: apt-get install nodejs" >&2
  exit 1
fi
node_major=$(node -p 'process.versions.node.split(".")[0]')
if [ "$node_major" -lt 20 ]; then
  echo "error: node $(node --version) is too old; Node 20 or later is needed" >&2
  exit 1
fi
# The page is a build product: build it (with the tools compiled to WebAssembly) when missing.
if [ ! -f "$here/dist/index.html" ]; then
  echo "viewer/dist/index.html is not built yet: building it with tools/build-page" >&2
  "$root/tools/build-page"
fi

mkdir -p "$out"

for tool in sesscan runpick; do
  if [ ! -x "$bin/src/$tool" ]; then
    echo "error: $bin/src/$tool is missing; build the tools first (cmake --preset release && cmake --build --preset release)" >&2
    exit 1
  fi
done

recording="${1:-}"
if [ -z "$recording" ]; then
  gen="$bin/tools/ibtgen"
  if [ -f "$gen" ] && [ -x "$gen" ]; then
    recording="$out/demo.ibt"
    "$gen" --laps 5 --gps --sectors 3 --seed 1 --out "$recording"
  else
    # The example recordings lie in shared/examples beside the project, or where VIEWER_RECORDINGS says.
    for d in ${VIEWER_RECORDINGS:+"$VIEWER_RECORDINGS"} "$root/../shared/examples/recordings"; do
      if [ -f "$d/two-laps-gps.ibt" ]; then recording="$(cd "$d" && pwd)/two-laps-gps.ibt"; break; fi
    done
    if [ -z "$recording" ]; then
      echo "error: no recording given, no generator built and no example recordings found (set VIEWER_RECORDINGS to their folder)" >&2
      exit 1
    fi
  fi
fi

"$bin/src/sesscan" "$recording" --quiet --output "$out/session.json"
# The fastest complete lap (else the fastest lap), by the page's own rule.
lap=$(node --input-type=module -e '
import { readFileSync } from "node:fs";
import { pathToFileURL } from "node:url";
const { fastestCompleteIndex } = await import(pathToFileURL(process.argv[1]).href);
const doc = JSON.parse(readFileSync(process.argv[2], "utf8"));
let i = fastestCompleteIndex(doc);
if (i < 0) i = doc.laps.reduce((b, l, k) => (b < 0 || l.lap_time_ms < doc.laps[b].lap_time_ms ? k : b), -1);
console.log(i < 0 ? "" : doc.laps[i].lap_number);
' "$here/src/doc.js" "$out/session.json")
# The page shows the document it opened last: the lap document goes first, so that the page
# opens on the session, with the lap document in its list of documents.
docs=()
if [ -n "$lap" ]; then
  "$bin/src/runpick" "$recording" "$lap" > "$out/lap-$lap.json" 2>/dev/null
  docs+=("$out/lap-$lap.json")
fi
docs+=("$out/session.json")
node "$here/scripts/embed.mjs" "$out/demo.html" "${docs[@]}"
echo "Recording: $recording"
echo "Open in a browser: file://$out/demo.html"
