#!/usr/bin/env bash
# From a fresh Debian 12 machine to the running program: installs the tools, builds a
# release and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh build/release -DCMAKE_BUILD_TYPE=Release -DHYDREL_TESTS=OFF -DHYDREL_BENCH=OFF
exec build/release/src/cli/hydrel-cli "${@:---help}"
