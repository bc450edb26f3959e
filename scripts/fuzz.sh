#!/usr/bin/env bash
# A fuzzing campaign over every fuzz target: scripts/fuzz.sh SECONDS [TARGET...]
#
# Builds the fuzz tree (clang, libFuzzer, address and undefined-behaviour sanitizers) in
# build/fuzz, then gives each target (all, or those named) an equal share of SECONDS, starting
# from its seeds in fuzz/corpus/<target> and from the corpus the earlier campaigns grew in
# build/fuzz-corpus/<target>, which keeps growing (it is not part of the sources). Prints per
# target the inputs run and the inputs per second. A crash, a hang or a leak stops that target,
# keeps the input that caused it in build/fuzz-crashes/<target>/ and makes the exit status 1
# once the other targets have had their turn.
#
# HYDREL_FUZZ_NICE=1 runs the build and the fuzzers at the lowest CPU priority, for a machine
# that others share. The address sanitizer keeps freed memory in a smaller quarantine than its
# default (ASAN_OPTIONS, unless set): a third less time per input and a fifth of the memory.
set -euo pipefail
cd "$(dirname "$0")/.."

if [ $# -lt 1 ] || ! [[ $1 =~ ^[1-9][0-9]*$ ]]; then
  echo "usage: scripts/fuzz.sh SECONDS [TARGET...]   (SECONDS: the whole campaign)" >&2
  exit 2
fi
seconds=$1
shift

low=()
if [ "${HYDREL_FUZZ_NICE:-0}" != 0 ]; then
  low=(nice -n 19)
fi

export ASAN_OPTIONS=${ASAN_OPTIONS:-quarantine_size_mb=16}

scripts/setup.sh
"${low[@]}" scripts/build.sh build/fuzz --target hydrel_fuzz_targets -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DHYDREL_FUZZ=ON -DHYDREL_TESTS=OFF -DHYDREL_BENCH=OFF -DHYDREL_UI=OFF

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for binary in build/fuzz/fuzz/hydrel_fuzz_*; do
    [ -x "$binary" ] && targets+=("${binary##*/hydrel_fuzz_}")
  done
fi
for name in "${targets[@]}"; do
  if ! [ -x "build/fuzz/fuzz/hydrel_fuzz_$name" ]; then
    echo "scripts/fuzz.sh: no fuzz target '$name' (fuzz/$name.cpp)" >&2
    exit 2
  fi
done
share=$((seconds / ${#targets[@]}))
[ "$share" -ge 1 ] || share=1

# A single input that runs this long is a hang.
input_timeout=10
summary=()
crashed=()
for name in "${targets[@]}"; do
  corpus=build/fuzz-corpus/$name
  crashes=build/fuzz-crashes/$name
  mkdir -p "$corpus" "$crashes"
  seeds=()
  [ -d "fuzz/corpus/$name" ] && seeds=("fuzz/corpus/$name")
  log=build/fuzz-crashes/$name.log
  echo "-- $name: $share s"
  status=0
  "${low[@]}" "build/fuzz/fuzz/hydrel_fuzz_$name" -max_total_time="$share" \
    -timeout="$input_timeout" -print_final_stats=1 -artifact_prefix="$crashes/" \
    "$corpus" "${seeds[@]}" >"$log" 2>&1 || status=$?
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
  rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -n 1)
  inputs=$(find "$corpus" -type f | wc -l)
  line=$(printf '%-18s %12s inputs run %8s inputs/s %7s in corpus' "$name" "${runs:-?}" \
    "${rate:-?}" "$inputs")
  if [ "$status" -ne 0 ]; then
    line+="  FAILED (exit $status, see $log)"
    crashed+=("$name")
    grep -E '^(==[0-9]+==ERROR|SUMMARY|artifact_prefix|Test unit written)' "$log" | head -n 5 || true
  fi
  echo "$line"
  summary+=("$line")
done

echo "== fuzzing campaign: $seconds s over ${#targets[@]} targets"
printf '%s\n' "${summary[@]}"
if [ ${#crashed[@]} -ne 0 ]; then
  echo "crashing inputs kept in build/fuzz-crashes/: ${crashed[*]}" >&2
  exit 1
fi
