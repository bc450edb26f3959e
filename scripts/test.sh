#!/usr/bin/env bash
# From a fresh Debian 12 machine to a passing test suite: installs the tools, builds with
# warnings as errors, runs every test, repeats the tests under AddressSanitizer and
# UndefinedBehaviorSanitizer, and gives every fuzz target a short run.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh

jobs=$(nproc)
started=$SECONDS
stage() {
  echo "== $* (at $((SECONDS - started)) s)"
}

# The optimised build is the one scripts/run.sh and the package ship (Release); the sanitizer
# build carries the debug information a failure report needs.
stage "build and test (Release, warnings as errors)"
scripts/build.sh build/ci -DCMAKE_BUILD_TYPE=Release -DHYDREL_WERROR=ON
ctest --test-dir build/ci --output-on-failure -j "$jobs"

# The sanitizer build is clang's: with the sanitizers it compiles the tree in well under half
# GCC's time, and the same tree carries the fuzzer's coverage, so the fuzz targets come from it
# instead of a third compile of the libraries.
stage "tests under address and undefined-behaviour sanitizers"
scripts/build.sh build/asan -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=Debug \
  -DHYDREL_SANITIZE=ON -DHYDREL_FUZZ=ON -DHYDREL_BENCH=OFF -DHYDREL_WERROR=ON
ctest --test-dir build/asan --output-on-failure -j "$jobs" -E source_format

stage "fuzz targets, short run each"
for target in build/asan/fuzz/hydrel_fuzz_*; do
  [ -x "$target" ] || continue
  name=${target##*/hydrel_fuzz_}
  corpus=$(mktemp -d)
  seeds=()
  [ -d "fuzz/corpus/$name" ] && seeds=("fuzz/corpus/$name")
  echo "-- $name"
  "$target" -max_total_time="${HYDREL_FUZZ_SECONDS:-20}" -print_final_stats=0 "$corpus" "${seeds[@]}" \
    2>&1 | tail -n 3
  rm -rf "$corpus"
done
stage "all tests passed"
