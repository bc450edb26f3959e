#!/usr/bin/env bash
# Pictures of the desktop program for the documentation, drawn on a virtual screen (Xvfb): the
# main window collecting from the simulated instrument in each colour scheme, the deployment
# confirmation, the retrieval dialog, the conversion dialog, the terminal, the planning sheet
# and the magnetometer calibration.
#   scripts/screenshots.sh [build-dir] [output-dir]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/dev}
out=${2:-docs/screenshots}
hydrel=$build/src/ui/hydrel
[ -x "$hydrel" ] || { echo "no $hydrel: build it first (cmake --build $build --target hydrel)" >&2; exit 1; }
mkdir -p "$out"
# The program's settings and files of this run stay out of the user's own.
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
run() {
  XDG_CONFIG_HOME=$scratch/config XDG_DATA_HOME=$scratch/data \
    xvfb-run -a -s '-screen 0 1280x900x24' "$hydrel" "$@" 2>/dev/null
}
names=(blue gray white black)
for scheme in 0 1 2 3; do
  file="$out/main-window-${names[$scheme]}.png"
  run --demo --color-scheme "$scheme" --screenshot "$file"
  echo "$file"
done
for dialog in deployment retrieval; do
  file="$out/${dialog}-dialog.png"
  run --color-scheme 2 --screenshot-dialog "$dialog" --screenshot "$file"
  echo "$file"
done
# The conversion dialog after a conversion, the terminal and the magnetometer calibration on the
# simulated instrument and the planning sheet on a plan of a long mooring, drawn by the window
# tests with real content.
tests=$build/tests/hydrel_ui_tests
if [ -x "$tests" ]; then
  XDG_CONFIG_HOME=$scratch/config XDG_DATA_HOME=$scratch/data HYDREL_SCREENSHOT_DIR=$(realpath "$out") QT_QPA_PLATFORM=xcb \
    xvfb-run -a -s '-screen 0 1280x900x24' "$tests" --gtest_filter='DialogScreenshots.*' >/dev/null
  echo "$out/conversion-dialog.png"
  echo "$out/terminal.png"
  echo "$out/planning-sheet.png"
  echo "$out/magnetometer-calibration.png"
fi

# The quick-look window (File > Open Data File...) on a generated deployment of eight weeks
# with records that failed their checksum and a clock that goes back.
sim=$build/src/sim/hydrel-sim
if [ -x "$sim" ]; then
  data=$scratch/DEP01.hyq
  "$sim" make-file "$data" --records 8000 --interval 600 --diagnostics 1000,20 \
    --damage checksum timejump >/dev/null
  file="$out/quick-look.png"
  XDG_CONFIG_HOME=$scratch/config XDG_DATA_HOME=$scratch/data xvfb-run -a -s '-screen 0 1280x1000x24' \
    "$hydrel" --open-data "$data" --screenshot "$file" 2>/dev/null
  # Fewer colours keep the picture small in the repository.
  if command -v pngquant >/dev/null; then pngquant --force --output "$file" 64 "$file"; fi
  echo "$file"
fi
