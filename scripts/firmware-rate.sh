#!/usr/bin/env bash
# How fast a firmware image goes to the instrument: upgrades the simulated instrument (paced
# at the line rate in both directions, --pace) with a full-size image at 115200 Bd and compares
# the whole upgrade's time with the time the image needs on the line (ten bits per byte).
# The image is verified by the instrument's CRC ("crc", the default) or, as for a boot loader
# without the CRC command, read back and compared ("readback": the image crosses the line
# twice). Usage: scripts/firmware-rate.sh [BUILD_DIR] [crc|readback]
set -euo pipefail
build="${1:-build}"
verify="${2:-crc}"
case "$verify" in
    crc) sim_faults=(); crossings=1 ;;
    readback) sim_faults=(--refuse CR); crossings=2 ;;
    *) echo "usage: $0 [BUILD_DIR] [crc|readback]" >&2; exit 2 ;;
esac
sim="$build/src/sim/hydrel-sim"
cli="$build/src/cli/hydrel-cli"
work="$(mktemp -d)"
trap 'kill "${sim_pid:-0}" 2>/dev/null || true; rm -rf "$work"' EXIT
rate=115200

python3 - "$work/HYDREL_337.bin" <<'PY'
import struct, sys
def crc(data):
    c = 0
    for b in data:
        c ^= b << 8
        for _ in range(8):
            c = ((c << 1) ^ 0x1021) if c & 0x8000 else c << 1
            c &= 0xFFFF
    return c
image = bytes((i * 131 + 7) & 0xFF for i in range(262144))
open(sys.argv[1], "wb").write(image + struct.pack("<H", crc(image)))
PY

"$sim" --pty --pace --baud "$rate" --sleep-after 0 ${sim_faults[@]+"${sim_faults[@]}"} \
    --log "$work/sim.log" --link "$work/line" >"$work/sim.out" 2>&1 &
sim_pid=$!
for _ in $(seq 50); do [ -e "$work/line" ] && break; sleep 0.1; done

start=$(date +%s.%N)
"$cli" firmware "$work/HYDREL_337.bin" --port "$work/line" --baud "$rate" --yes >/dev/null 2>"$work/cli.err" ||
    { cat "$work/cli.err"; exit 1; }
end=$(date +%s.%N)

python3 - "$start" "$end" "$rate" "$crossings" "$work/sim.log" <<'PY'
import sys
start, end, rate = float(sys.argv[1]), float(sys.argv[2]), int(sys.argv[3])
crossings, log = int(sys.argv[4]), sys.argv[5]
size = 262146
line = crossings * size * 10 / rate  # the image out (and back), ten bits per byte
took = end - start
how = "CRC check" if crossings == 1 else "read-back"
print(f"image {size} bytes at {rate} Bd: {line:.1f} s on the line" +
      ("" if crossings == 1 else " out and back"))
print(f"upgrade took {took:.1f} s in all (connect, boot loader, transfer, {how}, erase)")
print(f"image time / upgrade time: {100 * line / took:.1f} %")
# The instrument's log: seconds since its start, mode, command, answer.
times = {}
for row in open(log):
    fields = row.rstrip("\n").split("\t")
    if len(fields) >= 3:
        times.setdefault(fields[2].split(" ")[0], float(fields[0]))
if crossings == 2 and "FW" in times and "BU" in times:
    back = times["BU"] - times["FW"]
    print(f"read-back took {back:.1f} s for {size - 2} bytes: "
          f"{100 * (size - 2) * 10 / rate / back:.1f} % of the line rate")
PY
