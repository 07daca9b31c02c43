#!/usr/bin/env bash
# Test processes running side by side each get a home of their own: 40 runs of a suite that
# writes into its home, 8 at a time, under one temporary folder, all pass and leave nothing.
# Arguments: the test program, a gtest filter.
set -euo pipefail

program="$1" filter="$2"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT

seq 40 | TMPDIR="$tmp" xargs -P 8 -I{} sh -c '"$0" --gtest_filter="$1" >/dev/null 2>&1 || { echo "run {} failed"; exit 255; }' \
    "$program" "$filter" || { echo "a parallel run failed"; exit 1; }

left=$(find "$tmp" -mindepth 1 -maxdepth 1 -name 'dravik-test-home*' | wc -l)
[ "$left" -eq 0 ] || { echo "$left test homes were left behind"; exit 1; }
echo "40 parallel runs passed and left no home behind"
