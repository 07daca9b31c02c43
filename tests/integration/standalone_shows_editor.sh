#!/usr/bin/env bash
# The Standalone program opens a window on the display that holds the editor at 100 %:
# 383 x 444 plus the window's own title bar.
# Arguments: the Standalone program.
set -euo pipefail

program="$1"

[ -n "${DISPLAY:-}" ] || { echo "no display"; exit 1; }
[ -x "$program" ] || { echo "no Standalone program at $program"; exit 1; }

work="$(mktemp -d)"
export HOME="$work" XDG_CONFIG_HOME="$work/.config"
"$program" >"$work/log.txt" 2>&1 &
pid=$!
trap 'kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null; rm -rf "$work"' EXIT

# Top-level windows as "<id> "<name>": (...)  <w>x<h>+<x>+<y> ...".
size=""
for _ in $(seq 1 40); do
    size=$(xwininfo -root -tree | grep -E '^ +0x[0-9a-f]+ "Dravik-Free"' | grep -oE '[0-9]+x[0-9]+\+' | head -n 1 | tr -d '+' || true)
    [ -n "$size" ] && break
    sleep 0.25
done

[ -n "$size" ] || { cat "$work/log.txt"; echo "no window named Dravik-Free appeared"; exit 1; }

width="${size%x*}" height="${size#*x}"
# The editor fills the width; the title bar (and an audio-settings notice) add height.
if [ "$width" -ne 383 ] || [ "$height" -lt 444 ] || [ "$height" -gt 560 ]; then
    echo "window is ${width} x ${height}, expected 383 wide and the editor's 444 plus a title bar"
    exit 1
fi
echo "the Standalone window shows the editor: ${width} x ${height}"
