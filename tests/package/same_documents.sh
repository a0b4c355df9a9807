#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The tools in BIN_DIR (those of a package, unpacked or installed) write the same documents as
# the build's own tools, and the expected example document when the examples are at hand; the
# folder script of BIN_DIR finds the sesscan beside it.
#   same_documents.sh LABEL BIN_DIR BUILD_DIR IBTGEN WORK_DIR [EXAMPLES_DIR]
set -euo pipefail
label=$1 bin=$2 build=$3 ibtgen=$4 work=$5 examples=${6:-}
mkdir -p "$work"
fail=0
"$ibtgen" --laps 1 --gps --sectors 3 --seed 5 --out "$work/recording.ibt" 2>/dev/null
for tool in sesscan runpick; do
  args=("$work/recording.ibt")
  [ "$tool" = runpick ] && args+=(1)
  "$bin/$tool" "${args[@]}" >"$work/$tool.$label.json" 2>/dev/null
  "$build/src/$tool" "${args[@]}" >"$work/$tool.built.json" 2>/dev/null
  if cmp -s "$work/$tool.$label.json" "$work/$tool.built.json"; then
    echo "$label $tool: same document as the build's ($(wc -c <"$work/$tool.built.json") bytes)"
  else
    echo "FAIL: $label $tool writes another document than the build's"
    fail=1
  fi
done
# The folder script runs the sesscan installed beside it.
rm -rf "$work/folder"
mkdir -p "$work/folder"
ln "$work/recording.ibt" "$work/folder/recording.ibt"
"$build/src/sesscan" "$work/recording.ibt" --quiet --output "$work/sesscan.built.output.json"
if env -u SESSCAN "$bin/sesscan-folder" "$work/folder" >/dev/null &&
  cmp -s "$work/folder/recording.session.json" "$work/sesscan.built.output.json"; then
  echo "$label sesscan-folder: the same document as the build's sesscan"
else
  echo "FAIL: $label sesscan-folder did not write the build's document"
  fail=1
fi
if [ -n "$examples" ] && [ -d "$examples/recordings" ]; then
  (cd "$examples/recordings" && "$bin/sesscan" two-laps-gps.ibt 2>/dev/null) >"$work/example.json"
  if gzip -dc "$examples/expected/two-laps-gps.sesscan.out.gz" | cmp -s - "$work/example.json"; then
    echo "$label sesscan on two-laps-gps.ibt: the expected document, byte for byte"
  else
    echo "FAIL: $label sesscan on two-laps-gps.ibt differs from the expected document"
    fail=1
  fi
fi
exit $fail
