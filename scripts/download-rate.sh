#!/usr/bin/env bash
# How fast a recorder file comes off the instrument: the simulated instrument (paced at the
# line rate, --pace) holds a large data file, "hydrel-cli download" fetches it at 115200 Bd over
# a pseudo-terminal with a CRC check per block, and the script compares the download's time
# with the time the file's bytes need on the line (ten bits per byte). It also checks that the
# downloaded data are byte-identical to the file the instrument holds. The download's own time
# includes the one-second full progress bar shown after the transfer.
# Usage: scripts/download-rate.sh [BUILD_DIR] [RECORDS]   (default 14000 records, about 590 kB)
set -euo pipefail
build="${1:-build}"
records="${2:-14000}"
sim="$build/src/sim/hydrel-sim"
cli="$build/src/cli/hydrel-cli"
work="$(mktemp -d)"
trap 'kill "${sim_pid:-0}" 2>/dev/null || true; rm -rf "$work"' EXIT
rate=115200
head_bytes=784  # hardware, head and user configuration records in front of the data

"$sim" make-file "$work/deployment.hyq" --records "$records" >/dev/null
"$sim" --pty --pace --baud "$rate" --sleep-after 0 --recorder "$work/deployment.hyq" \
    --link "$work/line" >"$work/sim.out" 2>&1 &
sim_pid=$!
for _ in $(seq 50); do [ -e "$work/line" ] && break; sleep 0.1; done

"$cli" download 0 -o "$work/downloaded.hyq" --port "$work/line" --baud "$rate" --yes \
    >"$work/cli.out" 2>"$work/cli.err" || { cat "$work/cli.err" "$work/sim.out"; exit 1; }

python3 - "$work/cli.out" "$work/deployment.hyq" "$work/downloaded.hyq" "$rate" "$head_bytes" <<'PY'
import re, sys
report, original, downloaded = sys.argv[1], sys.argv[2], sys.argv[3]
rate, head = int(sys.argv[4]), int(sys.argv[5])
m = re.search(r"Downloaded (\d+) bytes in ([\d.]+) s", open(report).read())
if not m:
    sys.exit("no download figures in: " + open(report).read())
size, took = int(m.group(1)), float(m.group(2))
data = open(original, "rb").read()[head:]
got = open(downloaded, "rb").read()[head:]
identical = data == got and len(data) == size
line = size * 10 / rate
print(f"file {size} bytes at {rate} Bd: {line:.1f} s on the line")
print(f"download took {took:.1f} s; data byte-identical: {'yes' if identical else 'NO'}")
print(f"share of the line rate: {100 * line / took:.1f} %")
sys.exit(0 if identical else 1)
PY
