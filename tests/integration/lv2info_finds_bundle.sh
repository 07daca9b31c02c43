#!/usr/bin/env bash
# Debian's lv2info finds the built LV2 bundle by its URI, with its name and with every
# parameter the plug-in's processor has (as the offline host lists them).
# Arguments: bundle folder, plug-in URI, plug-in name, offline host, registration library.
set -euo pipefail

bundle="$1" uri="$2" name="$3" offline_host="$4" library="$5"

command -v lv2info >/dev/null || { echo "lv2info is missing (package lilv-utils)"; exit 1; }
[ -d "$bundle" ] || { echo "no LV2 bundle at $bundle"; exit 1; }

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
# Nothing the tools or the plug-in write may land in the real user's folders.
export HOME="$work" XDG_CONFIG_HOME="$work/.config"
export LV2_PATH="$(dirname "$bundle")"

lv2info "$uri" >"$work/info.txt" 2>&1 || { cat "$work/info.txt"; echo "lv2info does not find $uri"; exit 1; }
lv2info -p "$work/plugin.ttl" "$uri" >/dev/null 2>&1

fail=0
head -n 1 "$work/info.txt" | grep -qxF "$uri" || { echo "first line is not the URI $uri"; fail=1; }
grep -qE "^[[:space:]]+Name:[[:space:]]+${name}\$" "$work/info.txt" || { echo "no plug-in name \"$name\""; fail=1; }

# The processor's parameters, without the one the AAX wrapper adds of its own (the table
# starts with a line of column titles).
"$offline_host" --plugin "$library" --info >"$work/registration.txt"
ids=$(sed -n '/^parameters/,$p' "$work/registration.txt" | awk 'NR > 2 { print $1 }' | grep -vx MasterBypassID)
count=$(printf '%s\n' "$ids" | grep -c .)
[ "$count" -ge 16 ] || { echo "expected the plug-in's parameters, found $count"; fail=1; }

for id in $ids; do
    grep -qF "<$uri:$id>" "$work/plugin.ttl" || { echo "parameter $id is not published"; fail=1; }
done

if [ "$fail" -ne 0 ]; then
    cat "$work/info.txt"
    exit 1
fi
echo "lv2info finds $uri (\"$name\") with its $count parameters"
