#!/usr/bin/env bash
# Builds the engine benchmark in the scripts' build folder (build/, or $NV_BUILD_DIR) and runs it.
# Prints figures only.
#   bench/run.sh [ITEMS]    items of the generated register (default 1,000,000; or NV_BENCH_ITEMS)
#   NV_BENCH_RUNS           read and translator runs per figure (default 5; medians are printed)
#   NV_BENCH_GEN_RUNS       generation runs (default 3)
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${NV_BUILD_DIR:-$root/build}

if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
fi
cmake --build "$build" -j 2 --target bench_engine

exec "$build/bin/bench_engine" "$@"
