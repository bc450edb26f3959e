#!/usr/bin/env bash
# Builds the Debian package of Hydrel: a release build in build/package of its own, then cpack.
# The .deb (hydrel, hydrel-cli, hydrel-sim, their man pages, the desktop entry and icon, bash
# completion for hydrel-cli) lands in build/package/; its dependencies come from the shared
# libraries the programs link, so it installs on Debian 12 with "apt install ./hydrel_*.deb".
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh build/package -DCMAKE_BUILD_TYPE=Release -DHYDREL_TESTS=OFF -DHYDREL_BENCH=OFF
(cd build/package && cpack -G DEB)
ls build/package/*.deb
