#!/usr/bin/env bash
# Builds the whole tree under one sanitizer and runs every test there.
#   scripts/sanitize.sh tsan|asan [ctest arguments...]
# tsan: thread sanitizer (build-tsan/); asan: address and undefined-behaviour sanitizers, halting
# on the first report (build-asan/). Extra arguments go to ctest, for example -L feeds or
# -R 'AlertServer'. The build and the tests run at low priority with QB_JOBS jobs (default 4), so
# the machine stays usable; the ctest log is also written to <build dir>/sanitize-ctest.log.
# What each build leaves unchecked, and why, is in tests/tsan-suppressions.txt,
# tests/lsan-suppressions.txt and cmake/Quillbox.cmake (qb_test).
set -euo pipefail
cd "$(dirname "$0")/.."

preset=${1:-}
if [[ $preset != tsan && $preset != asan ]]; then
  echo "usage: scripts/sanitize.sh tsan|asan [ctest arguments...]" >&2
  exit 2
fi
shift
jobs=${QB_JOBS:-4}
build=build-$preset

cmake --preset "$preset" >/dev/null
nice -n 10 cmake --build "$build" -j "$jobs"
set +e
nice -n 10 ctest --test-dir "$build" -j "$jobs" --output-on-failure "$@" 2>&1 | tee "$build/sanitize-ctest.log"
status=${PIPESTATUS[0]}
set -e
exit "$status"
