#!/usr/bin/env bash
# A real Linux host: console jalv loads the LV2 bundle against a JACK server with the dummy
# driver and runs it for a few seconds without error. Every process started here is ended here.
# Arguments: bundle folder, plug-in URI.
set -euo pipefail

bundle="$1" uri="$2"
seconds=4

for tool in jackd jalv jack_wait jack_lsp; do
    command -v "$tool" >/dev/null || { echo "$tool is missing (packages jackd2, jalv)"; exit 1; }
done
[ -d "$bundle" ] || { echo "no LV2 bundle at $bundle"; exit 1; }

work="$(mktemp -d)"
jackd_pid=""
jalv_pid=""

cleanup() {
    for pid in $jalv_pid $jackd_pid; do
        if kill -0 "$pid" 2>/dev/null; then
            kill -TERM "$pid" 2>/dev/null || true
            for _ in 1 2 3 4 5 6 7 8 9 10; do kill -0 "$pid" 2>/dev/null || break; sleep 0.2; done
            kill -KILL "$pid" 2>/dev/null || true
        fi
        wait "$pid" 2>/dev/null || true
    done
    rm -rf "$work"
}
trap cleanup EXIT

# Its own server name and home, so parallel runs and the user's own JACK stay apart.
export HOME="$work" XDG_CONFIG_HOME="$work/.config"
export JACK_DEFAULT_SERVER="dravik-test-$$-$RANDOM"
export JACK_NO_AUDIO_RESERVATION=1
export LV2_PATH="$(dirname "$bundle")"

jackd --no-realtime -d dummy -r 48000 -p 256 >"$work/jackd.log" 2>&1 &
jackd_pid=$!

if ! jack_wait -w -t 30 >/dev/null 2>&1; then
    cat "$work/jackd.log"
    echo "the JACK server did not start"
    exit 1
fi

# jalv reads commands from stdin and quits when it closes: hold it open for the run.
start_ms=$(( $(date +%s%N) / 1000000 ))
# Line-buffered, so what it printed is kept even when it ends abnormally.
(sleep "$seconds") | timeout -s INT $((seconds + 20)) stdbuf -oL jalv -n dravik-test "$uri" >"$work/jalv.log" 2>&1 &
jalv_pid=$!

# While it runs, its ports exist on the server (a loaded machine may take a while to show them).
for _ in $(seq 1 $((seconds * 4))); do
    jack_lsp >"$work/ports.txt" 2>&1 || true
    grep -qx "dravik-test:audio_out_2" "$work/ports.txt" && break
    sleep 0.25
done

status=0
wait "$jalv_pid" || status=$?
jalv_pid=""
elapsed_ms=$(( $(date +%s%N) / 1000000 - start_ms ))

# On closing, libjack may cancel the process thread asynchronously while it is still inside the
# plug-in's process call; unwinding that cancellation through the plug-in's noexcept audio code
# ends jalv with std::terminate (seen under load: the backtrace runs from libjack's thread
# through jalv's process callback into the plug-in). That is jalv's and libjack's shutdown, after
# the run: accepted only when jalv had already begun to exit.
if [ "$status" -eq 134 ] && grep -q "^Exiting" "$work/jalv.log" \
    && sed -n '/^Exiting/,$p' "$work/jalv.log" | grep -q "terminate called without an active exception"; then
    echo "note: jalv aborted while libjack cancelled its process thread at exit"
    status=0
fi

fail=0
[ "$status" -eq 0 ] || { echo "jalv ended with status $status"; fail=1; }
grep -qF "Plugin:       $uri" "$work/jalv.log" || { echo "jalv did not load $uri"; fail=1; }
grep -v "terminate called without an active exception" "$work/jalv.log" | grep -qiE "error|fail|cannot|unable" \
    && { echo "jalv reported an error"; fail=1; }
for port in audio_in_1 audio_in_2 audio_out_1 audio_out_2; do
    grep -qx "dravik-test:$port" "$work/ports.txt" || { echo "no port dravik-test:$port while running"; fail=1; }
done
[ "$elapsed_ms" -ge $((seconds * 1000 - 500)) ] || { echo "jalv ran only ${elapsed_ms} ms"; fail=1; }
kill -0 "$jackd_pid" 2>/dev/null || { echo "the JACK server died under the plug-in"; fail=1; }

if [ "$fail" -ne 0 ]; then
    echo "--- jalv"; cat "$work/jalv.log"
    echo "--- ports"; cat "$work/ports.txt"
    echo "--- jackd"; cat "$work/jackd.log"
    exit 1
fi
echo "jalv ran $uri for ${elapsed_ms} ms against jackd's dummy driver"
