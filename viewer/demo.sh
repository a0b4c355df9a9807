#!/usr/bin/env bash
# Makes a demo of the viewer: runs sesscan and runpick on a recording and
# writes viewer/demo/demo.html, the page with both documents already loaded.
#
#   viewer/demo.sh [RECORDING.ibt]
#
# Without a recording the project's generator makes one (when it is built),
# otherwise the example recording two-laps-gps.ibt is used.
# Needs the built tools in build/release (cmake --preset release && cmake --build --preset release).
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/.." && pwd)"
bin="$root/build/release"
out="$here/demo"
mkdir -p "$out"

for tool in sesscan runpick; do
  if [ ! -x "$bin/src/$tool" ]; then
    echo "error: $bin/src/$tool is missing; build the tools first (cmake --preset release && cmake --build --preset release)" >&2
    exit 1
  fi
done

recording="${1:-}"
if [ -z "$recording" ]; then
  gen=""
  for g in "$bin/tools/ibtgen/ibtgen" "$bin/tools/ibtgen"; do
    if [ -f "$g" ] && [ -x "$g" ]; then gen="$g"; break; fi
  done
  if [ -n "$gen" ]; then
    recording="$out/demo.ibt"
    "$gen" --laps 5 --gps --sectors 3 --seed 1 --out "$recording"
  else
    for d in "$root/../shared/examples/recordings" /work/shared/examples/recordings; do
      if [ -f "$d/two-laps-gps.ibt" ]; then recording="$(cd "$d" && pwd)/two-laps-gps.ibt"; break; fi
    done
    if [ -z "$recording" ]; then
      echo "error: no recording given, no generator built and no example recordings found" >&2
      exit 1
    fi
  fi
fi

"$bin/src/sesscan" "$recording" --quiet --output "$out/session.json"
# The fastest lap that runs from the line to the line (else the fastest lap).
lap=$(node -e '
const laps = JSON.parse(require("fs").readFileSync(process.argv[1], "utf8")).laps;
const line = (d) => d <= 100 || d >= 9900;
const whole = laps.filter((l) => l.samples.length && line(l.samples[0].d) && line(l.samples[l.samples.length - 1].d));
const pick = (whole.length ? whole : laps).reduce((a, b) => (b.lap_time_ms < a.lap_time_ms ? b : a), { lap_time_ms: Infinity });
console.log(pick.lap_number ?? "");
' "$out/session.json")
docs=("$out/session.json")
if [ -n "$lap" ]; then
  "$bin/src/runpick" "$recording" "$lap" > "$out/lap-$lap.json" 2>/dev/null
  docs+=("$out/lap-$lap.json")
fi
node "$here/scripts/embed.mjs" "$out/demo.html" "${docs[@]}"
echo "Recording: $recording"
echo "Open in a browser: file://$out/demo.html"
