#!/usr/bin/env bash
# Pictures of the desktop program for the documentation: the main window showing a run of
# simulated records in each colour scheme, and two dialogs, drawn on a virtual screen (Xvfb).
#   scripts/screenshots.sh [build-dir] [output-dir]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/dev}
out=${2:-docs/screenshots}
hydrel=$build/src/ui/hydrel
[ -x "$hydrel" ] || { echo "no $hydrel: build it first (cmake --build $build --target hydrel)" >&2; exit 1; }
mkdir -p "$out"
# The program's settings of this run stay out of the user's own.
config=$(mktemp -d)
trap 'rm -rf "$config"' EXIT
names=(blue gray white black)
for scheme in 0 1 2 3; do
  file="$out/main-window-${names[$scheme]}.png"
  XDG_CONFIG_HOME=$config xvfb-run -a -s '-screen 0 1280x900x24' \
    "$hydrel" --demo --color-scheme "$scheme" --screenshot "$file" 2>/dev/null
  echo "$file"
done
# The conversion dialog after a conversion and the terminal on the simulated instrument, drawn
# by the window tests with real content.
tests=$build/tests/hydrel_ui_tests
if [ -x "$tests" ]; then
  XDG_CONFIG_HOME=$config HYDREL_SCREENSHOT_DIR=$(realpath "$out") QT_QPA_PLATFORM=xcb \
    xvfb-run -a -s '-screen 0 1280x900x24' "$tests" --gtest_filter='DialogScreenshots.*' >/dev/null
  echo "$out/conversion-dialog.png"
  echo "$out/terminal.png"
fi
