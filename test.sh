#!/usr/bin/env bash
# Sets up, builds and runs every test. Extra arguments go to ctest (for example: -L core).
set -euo pipefail
cd "$(dirname "$0")"
bash scripts/install-deps.sh
preset=${QB_PRESET:-default}
started=$SECONDS
cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset"
built=$SECONDS
echo "Build took $((built - started)) s."
jobs=$(nproc)
status=0
ctest --preset "$preset" -j "$jobs" "$@" || status=$?
echo "Build took $((built - started)) s; tests took $((SECONDS - built)) s."
exit $status
