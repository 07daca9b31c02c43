#!/usr/bin/env bash
# Under another shell (sh scripts/build.sh) start again under bash.
[ -n "${BASH_VERSION:-}" ] || exec bash "$0" "$@"
# Configures and builds into a build folder (Ninja and ccache when present).
# Usage: build.sh [--dir DIR] [--type TYPE] [TARGET...]; no target builds everything.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${DRAVIK_BUILD_DIR:-$root/build}"
type=Release

while [ $# -gt 0 ]; do
    case "$1" in
        --dir) build="$2"; shift 2 ;;
        --type) type="$2"; shift 2 ;;
        *) break ;;
    esac
done

generator=()
if [ ! -f "$build/CMakeCache.txt" ] && command -v ninja >/dev/null 2>&1; then
    generator=(-G Ninja)
fi

cmake -S "$root" -B "$build" "${generator[@]}" -DCMAKE_BUILD_TYPE="$type" >/dev/null

targets=()
for target in "$@"; do targets+=(--target "$target"); done
cmake --build "$build" --parallel "$(nproc)" "${targets[@]}"
