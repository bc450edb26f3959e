#!/usr/bin/env bash
# How fast a firmware image goes to the instrument: upgrades the simulated instrument (paced
# at the line rate, --pace) with a full-size image at 115200 Bd, verified by the instrument's
# CRC, and compares the whole upgrade's time with the time the image needs on the line (ten
# bits per byte). Usage: scripts/firmware-rate.sh [BUILD_DIR]
set -euo pipefail
build="${1:-build}"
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

"$sim" --pty --pace --baud "$rate" --sleep-after 0 --link "$work/line" >"$work/sim.out" 2>&1 &
sim_pid=$!
for _ in $(seq 50); do [ -e "$work/line" ] && break; sleep 0.1; done

start=$(date +%s.%N)
"$cli" firmware "$work/HYDREL_337.bin" --port "$work/line" --baud "$rate" --yes >/dev/null 2>"$work/cli.err" ||
    { cat "$work/cli.err"; exit 1; }
end=$(date +%s.%N)

python3 - "$start" "$end" "$rate" <<'PY'
import sys
start, end, rate = float(sys.argv[1]), float(sys.argv[2]), int(sys.argv[3])
size = 262146
line = size * 10 / rate  # the image out, ten bits per byte
took = end - start
print(f"image {size} bytes at {rate} Bd: {line:.1f} s on the line")
print(f"upgrade took {took:.1f} s in all (connect, boot loader, transfer, CRC check, erase)")
print(f"image time / upgrade time: {100 * line / took:.1f} %")
PY
