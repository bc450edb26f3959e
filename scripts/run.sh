#!/usr/bin/env bash
# From a fresh Debian 12 machine to the running program: installs the tools, builds a
# release and starts it. Without arguments it plans a small demo deployment; with arguments
# it runs hydrel-cli with them (for example: scripts/run.sh plan --help).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh build/release -DCMAKE_BUILD_TYPE=Release -DHYDREL_TESTS=OFF -DHYDREL_BENCH=OFF
cli=$(pwd)/build/release/src/cli/hydrel-cli
if [ $# -gt 0 ]; then
  exec "$cli" "$@"
fi

# The demo plan lives in the build tree, which belongs to this user alone.
mkdir -p build/demo
demo=$(pwd)/build/demo/hydrel-demo.dep
echo "== hydrel-cli plan new $demo ..."
"$cli" plan new "$demo" --force name=DEMO01 measurement-interval=900 average-interval=120 \
  battery-pack=lithium assumed-duration=180 comments="Demo mooring"
echo
echo "== hydrel-cli plan show $demo"
"$cli" plan show "$demo"
cat <<HINT

That was a planning demo. Try for example
  $cli plan set $demo measurement-interval=600
  $cli plan show $demo --json
  $cli plan --help
or pass any hydrel-cli command to this script: scripts/run.sh --help
HINT
