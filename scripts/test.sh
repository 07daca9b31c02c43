#!/usr/bin/env bash
# Builds everything and runs every test; then builds the GUI suites with AddressSanitizer and
# UndefinedBehaviorSanitizer in a second folder and runs them there. Tests that open windows
# get a virtual display. Extra arguments go to both ctest runs.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${DRAVIK_BUILD_DIR:-$root/build}"
sanitized="${build}-sanitize"

"$root/scripts/ensure-packages.sh"
"$root/scripts/build.sh" --dir "$build"

xvfb() { xvfb-run -a -s "-screen 0 1280x1024x24" "$@"; }

(cd "$build" && xvfb ctest --output-on-failure --parallel "$(nproc)" "$@")

"$root/scripts/build.sh" --dir "$sanitized" --type Sanitize sanitized_tests
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:strict_string_checks=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export LSAN_OPTIONS="suppressions=$root/tests/support/lsan.supp"
(cd "$sanitized" && xvfb ctest --output-on-failure --parallel "$(nproc)" -L sanitized "$@")
