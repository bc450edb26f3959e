#!/usr/bin/env bash
# Pictures of the desktop program for the documentation: the main window showing a run of
# simulated records in each colour scheme, drawn on a virtual screen (Xvfb).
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

# The quick-look window (File > Open Data File...) on a generated deployment of eight weeks
# with records that failed their checksum and a clock that goes back.
sim=$build/src/sim/hydrel-sim
if [ -x "$sim" ]; then
  data=$config/DEP01.hyq
  "$sim" make-file "$data" --records 8000 --interval 600 --diagnostics 1000,20 \
    --damage checksum timejump >/dev/null
  file="$out/quick-look.png"
  XDG_CONFIG_HOME=$config xvfb-run -a -s '-screen 0 1280x1000x24' \
    "$hydrel" --open-data "$data" --screenshot "$file" 2>/dev/null
  # Fewer colours keep the picture small in the repository.
  if command -v pngquant >/dev/null; then pngquant --force --output "$file" 64 "$file"; fi
  echo "$file"
fi
