#!/usr/bin/env bash
# The Standalone program opens a window on the display that holds the editor at 100 %:
# 383 x 444 inside the window's border and title bar.
# Arguments: the Standalone program.
set -euo pipefail

program="$1"

[ -n "${DISPLAY:-}" ] || { echo "no display"; exit 1; }
[ -x "$program" ] || { echo "no Standalone program at $program"; exit 1; }

work="$(mktemp -d)"
export HOME="$work" XDG_CONFIG_HOME="$work/.config"
"$program" >"$work/log.txt" 2>&1 &
pid=$!
trap 'kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; rm -rf "$work"' EXIT

# The editor fills the width inside a thin border; the title bar (and an audio-settings notice)
# add height.
fits() { [ "$1" -ge 383 ] && [ "$1" -le 389 ] && [ "$2" -ge 444 ] && [ "$2" -le 560 ]; }

# Top-level windows as "<id> "<name>": (...)  <w>x<h>+<x>+<y> ...". The window appears
# first at a default size and takes the editor's size as it is laid out.
size=""
for _ in $(seq 1 60); do
    size=$(xwininfo -root -tree | grep -E '^ +0x[0-9a-f]+ "Dravik-Free"' | grep -oE '[0-9]+x[0-9]+\+' | head -n 1 | tr -d '+' || true)
    if [ -n "$size" ] && fits "${size%x*}" "${size#*x}"; then
        echo "the Standalone window shows the editor: ${size/x/ x }"
        exit 0
    fi
    sleep 0.25
done

cat "$work/log.txt"
[ -n "$size" ] || { echo "no window named Dravik-Free appeared"; exit 1; }
echo "window is ${size/x/ x }, expected the editor (383 x 444) plus the window frame"
exit 1
