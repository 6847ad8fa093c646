#!/usr/bin/env bash
# Sets up, builds and runs every test. Extra arguments go to ctest (for example: -L core).
set -euo pipefail
cd "$(dirname "$0")"
bash scripts/install-deps.sh
preset=${QB_PRESET:-default}
cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset"
jobs=$(nproc)
ctest --preset "$preset" -j "$jobs" "$@"
