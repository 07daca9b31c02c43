#!/usr/bin/env bash
# Under another shell (sh scripts/test.sh) start again under bash.
[ -n "${BASH_VERSION:-}" ] || exec bash "$0" "$@"
# Builds everything and runs every test; then builds the GUI suites with AddressSanitizer and
# UndefinedBehaviorSanitizer in a second folder and runs them there. Tests that open windows
# get a virtual display. Extra arguments go to both ctest runs. Ends with one summary of both
# runs; if the first run fails, the sanitizer run is skipped and the script fails.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${DRAVIK_BUILD_DIR:-$root/build}"
sanitized="${build}-sanitize"

"$root/scripts/ensure-packages.sh"
"$root/scripts/build.sh" --dir "$build"

xvfb() { xvfb-run -a -s "-screen 0 1280x1024x24" "$@"; }

passed=0
failed=0
# Adds the closing line of a ctest log to the totals; result: "P of T tests passed".
tally() {
    local counted
    counted="$(sed -nE 's/^[0-9]+% tests passed, ([0-9]+) tests? failed out of ([0-9]+).*/\1 \2/p' "$1" | tail -n 1)"
    if [ -z "$counted" ]; then
        result="no tests run"
        return
    fi
    set -- $counted
    passed=$((passed + $2 - $1))
    failed=$((failed + $1))
    result="$(($2 - $1)) of $2 tests passed"
}

# The closing summary: both runs, the pictures' folders, and a plain count line last.
finish() {
    echo
    echo "Release build: $release; sanitizer build: $1"
    local folder
    for folder in "$build/test-artefacts" "$sanitized/test-artefacts"; do
        if [ -d "$folder" ]; then echo "Pictures the tests made: $folder/"; fi
    done
    echo "Total: $passed passed, $failed failed"
}

# The tests' temporary files go to a private, empty folder; whatever a run leaves there fails it.
scratch="$(mktemp -d "${TMPDIR:-/tmp}/dravik-tests.XXXXXX")"
export TMPDIR="$scratch"
# Lists what a run left in the private temporary folder and empties it; fails when there was any.
left_behind() {
    local left
    left="$(cd "$scratch" && find . -mindepth 1 -maxdepth 2 | sort)"
    if [ -n "$left" ]; then
        echo "The $1 run left these in its temporary folder:"
        echo "$left"
        find "$scratch" -mindepth 1 -maxdepth 1 -exec rm -rf {} +
        return 1
    fi
}

# The virtual display's socket folder, when the runs made it: removed once its servers are gone.
x_sockets=/tmp/.X11-unix
x_sockets_were_there=false
[ -e "$x_sockets" ] && x_sockets_were_there=true
remove_x_sockets() {
    if [ "$x_sockets_were_there" = false ]; then
        for _ in 1 2 3 4 5 6 7 8 9 10; do
            rmdir "$x_sockets" 2>/dev/null && return
            sleep 0.2
        done
    fi
    return 0
}
trap 'rm -rf "$scratch"; remove_x_sockets' EXIT

status=0
(cd "$build" && xvfb ctest --output-on-failure --parallel "$(nproc)" "$@") | tee "$build/ctest.log" || status=$?
tally "$build/ctest.log"
release="$result"
left_behind "release build's" || status=1
if [ "$status" -ne 0 ]; then
    finish "not run (the release build's tests failed)"
    exit "$status"
fi

"$root/scripts/build.sh" --dir "$sanitized" --type Sanitize sanitized_tests
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:strict_string_checks=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export LSAN_OPTIONS="suppressions=$root/tests/support/lsan.supp"
(cd "$sanitized" && xvfb ctest --output-on-failure --parallel "$(nproc)" -L sanitized "$@") \
    | tee "$sanitized/ctest.log" || status=$?
tally "$sanitized/ctest.log"
left_behind "sanitizer build's" || status=1
finish "$result"
exit "$status"
