#!/usr/bin/env bash
# Configures and builds one build tree: scripts/build.sh <dir> [--target NAME] [cmake options...]
# With --target only that target and what it needs are built.
set -euo pipefail
dir=$1
shift
build=()
if [ "${1:-}" = --target ]; then
  build=(--target "$2")
  shift 2
fi
cmake -S . -B "$dir" -G Ninja "$@" >/dev/null
cmake --build "$dir" "${build[@]}"
