#!/usr/bin/env bash
# Under another shell (sh scripts/bench.sh) start again under bash.
[ -n "${BASH_VERSION:-}" ] || exec bash "$0" "$@"
# Builds, then measures the plug-in's CPU cost per second of audio against the oversampler floor.
# Extra arguments go to the benchmark program, e.g. --benchmark_filter='/48000/512/stereo'.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${DRAVIK_BUILD_DIR:-$root/build}"

"$root/scripts/ensure-packages.sh"
"$root/scripts/build.sh" dravik_bench

# Five runs of each, at least a second each (the floor and the plug-in take turns within a run,
# so each gets about half); the summary at the end quotes the median and the worst run.
"$build/bench/dravik_bench" --benchmark_repetitions=5 --benchmark_min_time=1 "$@"
