#!/usr/bin/env bash
# Sets up, builds and runs every test through CTest. This is the README's test command.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${NV_BUILD_DIR:-$root/build}

"$root/scripts/build.sh"
cd "$build"
ctest -j "${NV_JOBS:-2}" --output-on-failure --timeout 600
