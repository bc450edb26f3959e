#!/usr/bin/env bash
# From a fresh Debian 12 machine to the running program: installs the tools, builds a
# release and starts it. Without arguments it opens the desktop program on the simulated
# instrument (hydrel --simulate); without a display it says so and shows the hydrel-cli demo
# instead: a small planned deployment, then the simulated instrument's status, recorder files,
# a download and its conversion. With arguments it runs hydrel-cli with them (for example:
# scripts/run.sh plan --help).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh build/release -DCMAKE_BUILD_TYPE=Release -DHYDREL_TESTS=OFF -DHYDREL_BENCH=OFF
cli=$(pwd)/build/release/src/cli/hydrel-cli
if [ $# -gt 0 ]; then
  exec "$cli" "$@"
fi

desktop=$(pwd)/build/release/src/ui/hydrel
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] && [ -x "$desktop" ]; then
  echo "== hydrel --simulate   (the port \"Simulated instrument\" is selected: Communication > Connect)"
  exec "$desktop" --simulate
fi
if [ -x "$desktop" ]; then
  echo "No display is available (neither DISPLAY nor WAYLAND_DISPLAY is set), so the desktop"
  echo "program cannot open; showing the hydrel-cli demo instead."
else
  echo "The desktop program was not built (Qt 6 missing?); showing the hydrel-cli demo instead."
fi
echo

# The demo plan lives in the build tree, which belongs to this user alone.
mkdir -p build/demo
demo=$(pwd)/build/demo/hydrel-demo.dep
echo "== hydrel-cli plan new $demo ..."
"$cli" plan new "$demo" --force name=DEMO01 measurement-interval=900 average-interval=120 \
  battery-pack=lithium assumed-duration=180 comments="Demo mooring"
echo
echo "== hydrel-cli plan show $demo"
"$cli" plan show "$demo"
# The rest of the road with the simulated instrument on a pseudo-terminal: what the instrument
# is, what its recorder holds, a download and its conversion into text tables.
sim=$(pwd)/build/release/src/sim/hydrel-sim
line=$(pwd)/build/demo/instrument
rm -f "$line" build/demo/DEMO.*
"$sim" --pty --link "$line" --records 2000 >build/demo/hydrel-sim.log 2>&1 &
sim_pid=$!
trap 'kill "$sim_pid" 2>/dev/null || true' EXIT
for _ in $(seq 50); do [ -e "$line" ] && break; sleep 0.1; done
echo
echo "== hydrel-sim --pty --link $line --records 2000 &   (a simulated instrument)"
echo "== hydrel-cli status --port $line"
"$cli" status --port "$line"
echo
echo "== hydrel-cli files --port $line"
"$cli" files --port "$line"
echo
echo "== hydrel-cli download 0 -o build/demo/DEMO.hyq --port $line"
"$cli" download 0 -o build/demo/DEMO.hyq --port "$line" --yes
echo
echo "== hydrel-cli convert build/demo/DEMO.hyq"
"$cli" convert build/demo/DEMO.hyq
ls -l build/demo/DEMO.*

cat <<HINT

That was a planning demo and a recorder download from the simulated instrument. Try for example
  $cli plan set $demo measurement-interval=600
  $cli plan show $demo --json
  $sim --pty --link /tmp/hydrel --records 2000 &
  $cli online --port /tmp/hydrel --seconds 10
or pass any hydrel-cli command to this script: scripts/run.sh --help
HINT
