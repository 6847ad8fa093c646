#!/usr/bin/env bash
# Builds one libFuzzer target of tests/fuzz (clang, address and undefined-behaviour sanitizers) in
# build-fuzz/ and runs it for SECONDS on its seed corpus.
#   scripts/fuzz.sh TARGET SECONDS [libFuzzer options...]
#   scripts/fuzz.sh --list
# TARGET is the name of tests/fuzz/<TARGET>_fuzz.cpp (htmldoc_parser, feeds_reader, ...).
# Seeds: tests/fuzz/corpus/<TARGET>/ (committed, read only). What the run finds goes to
# build-fuzz/corpus/<TARGET>/, a crashing input to build-fuzz/artifacts/<TARGET>/. The run stops at
# the first report of any sanitizer; the exit status is libFuzzer's (0: nothing found).
# Several runs may go at once: the build is done under a lock.
set -euo pipefail
cd "$(dirname "$0")/.."

if [[ ${1:-} == --list ]]; then
  for f in tests/fuzz/*_fuzz.cpp; do f=${f##*/}; echo "${f%_fuzz.cpp}"; done
  exit 0
fi
if [[ $# -lt 2 || ! $2 =~ ^[0-9]+$ ]]; then
  echo "usage: scripts/fuzz.sh TARGET SECONDS [libFuzzer options...]   (scripts/fuzz.sh --list)" >&2
  exit 2
fi
target=${1#fuzz_}
seconds=$2
shift 2
if [[ ! -f tests/fuzz/${target}_fuzz.cpp ]]; then
  echo "no fuzz target ${target} (scripts/fuzz.sh --list)" >&2
  exit 2
fi

bash scripts/install-deps.sh --fuzz
build=build-fuzz
mkdir -p "$build"
(
  flock 9
  if [[ ! -f $build/build.ninja ]]; then
    # No precompiled headers: the libraries under test get -fsanitize=fuzzer-no-link, the shared
    # precompiled header does not, and clang refuses a header built with other features.
    cmake -S . -B "$build" -G Ninja -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
      -DCMAKE_DISABLE_PRECOMPILE_HEADERS=ON -DCMAKE_UNITY_BUILD=OFF -DCMAKE_BUILD_TYPE=Debug -DCMAKE_C_FLAGS_DEBUG="-g -O1" -DCMAKE_CXX_FLAGS_DEBUG="-g -O1" \
      -DQB_SANITIZE=address -DQB_FUZZ=ON >/dev/null
  fi
  cmake --build "$build" --target "fuzz_${target}" -j "${QB_FUZZ_BUILD_JOBS:-4}"
) 9>"$build/.build.lock"

# Absolute: a target may change the current folder while it runs.
corpus=$PWD/$build/corpus/$target
artifacts=$PWD/$build/artifacts/$target
mkdir -p "$corpus" "$artifacts" "tests/fuzz/corpus/$target"
export ASAN_OPTIONS=${ASAN_OPTIONS:-abort_on_error=1:detect_leaks=1:allocator_may_return_null=1}
# Memory that system libraries keep to the end on purpose (Qt's font caches) is no finding.
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$PWD/tests/lsan-suppressions.txt}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1}
exec "$build/tests/fuzz/fuzz_${target}" "$corpus" "$PWD/tests/fuzz/corpus/$target" \
  -max_total_time="$seconds" -max_len=65536 -len_control=0 -timeout=30 -rss_limit_mb=4096 \
  -artifact_prefix="$artifacts/" -print_final_stats=1 "$@"
