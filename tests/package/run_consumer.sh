#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the consumer project against the library and runs it on a generated recording. MODE is
# how the consumer gets the library: package (the build installed into a fresh prefix and found
# with find_package), subdirectory (add_subdirectory of the source tree) or fetchcontent
# (FetchContent from the source tree).
#   run_consumer.sh MODE SOURCE_DIR BUILD_DIR IBTGEN WORK_DIR
set -euo pipefail
mode=$1 source=$2 build=$3 ibtgen=$4 work=$5
here=$(cd "$(dirname "$0")" && pwd)
rm -rf "$work"
mkdir -p "$work"
# Runs a step with its output in a log, shown when the step fails.
step() {
  local log=$1
  shift
  "$@" >"$work/$log" 2>&1 || { cat "$work/$log"; exit 1; }
}
configure=(cmake -S "$here" -B "$work/build" -G Ninja -DIBT_CONSUME="$mode")
if [ "$mode" = package ]; then
  step install.log cmake --install "$build" --prefix "$work/prefix"
  echo "installed files:"
  (cd "$work/prefix" && find . -type f | sort | sed 's|^\./|  |')
  configure+=(-DCMAKE_PREFIX_PATH="$work/prefix")
else
  configure+=(-DIBT_SOURCE_DIR="$source")
fi
step configure.log "${configure[@]}"
# The consumer's two targets only: a subproject's own tools are not built for them.
step build.log cmake --build "$work/build" --target lap_spans public_headers
"$ibtgen" --laps 2 --gps --seed 7 --out "$work/recording.ibt" 2>/dev/null
echo "consumer output ($mode):"
"$work/build/lap_spans" "$work/recording.ibt"
