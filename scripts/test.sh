#!/usr/bin/env bash
# Builds everything and runs every test. Tests that open windows get a virtual display.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${DRAVIK_BUILD_DIR:-$root/build}"

"$root/scripts/ensure-packages.sh"
"$root/scripts/build.sh"

cd "$build"
xvfb-run -a -s "-screen 0 1280x1024x24" ctest --output-on-failure --parallel "$(nproc)" "$@"
