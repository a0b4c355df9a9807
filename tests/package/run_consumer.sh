#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs the build into a fresh prefix, builds the consumer project against it with
# find_package(IbtTelemetry) and runs it on a generated recording.
#   run_consumer.sh BUILD_DIR IBTGEN WORK_DIR
set -euo pipefail
build=$1 ibtgen=$2 work=$3
here=$(cd "$(dirname "$0")" && pwd)
rm -rf "$work"
mkdir -p "$work"
# Runs a step with its output in a log, shown when the step fails.
step() {
  local log=$1
  shift
  "$@" >"$work/$log" 2>&1 || { cat "$work/$log"; exit 1; }
}
step install.log cmake --install "$build" --prefix "$work/prefix"
echo "installed files:"
(cd "$work/prefix" && find . -type f | sort | sed 's|^\./|  |')
step configure.log cmake -S "$here" -B "$work/build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_PREFIX_PATH="$work/prefix"
step build.log cmake --build "$work/build"
"$ibtgen" --laps 2 --gps --seed 7 --out "$work/recording.ibt" 2>/dev/null
echo "consumer output:"
"$work/build/lap_spans" "$work/recording.ibt"
