#!/usr/bin/env bash
# Under another shell (sh scripts/main.sh) start again under bash.
[ -n "${BASH_VERSION:-}" ] || exec bash "$0" "$@"
# Builds the plug-ins, installs them for the current user (~/.lv2, ~/.vst3) and runs the
# offline host's demo: a drum-like signal rendered at a few Rozaz settings.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${DRAVIK_BUILD_DIR:-$root/build}"

"$root/scripts/ensure-packages.sh"
# Only what it installs and runs: the plug-in formats and the offline program.
"$root/scripts/build.sh" DravikFree_LV2 DravikFree_VST3 DravikFree_Standalone DravikOfflineHost

artefacts="$build/DravikFree_artefacts/Release"
mkdir -p "$HOME/.lv2" "$HOME/.vst3"
rm -rf "$HOME/.lv2/Dravik-Free.lv2" "$HOME/.vst3/Dravik-Free.vst3"
cp -r "$artefacts/LV2/Dravik-Free.lv2" "$HOME/.lv2/"
cp -r "$artefacts/VST3/Dravik-Free.vst3" "$HOME/.vst3/"
echo "Installed $HOME/.lv2/Dravik-Free.lv2 and $HOME/.vst3/Dravik-Free.vst3"
echo "Standalone: $artefacts/Standalone/Dravik-Free"
echo "Offline program: $build/host/offline/dravik-offline (--help)"

demo="$build/demo"
mkdir -p "$demo"
# The demo folder belongs to the build: each run replaces its files.
"$build/host/offline/dravik-offline" --force --demo "$demo" "$@"
