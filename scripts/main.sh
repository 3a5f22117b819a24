#!/usr/bin/env bash
# The main command: installs the packages, builds Release, installs the module into ~/.vst3 and
# runs the main job through the installed module.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
scripts/configure.sh

module_name="Quivet Delay.vst3"
built="build/QuivetDelay_artefacts/Release/VST3/$module_name"
installed="$HOME/.vst3/$module_name"

mkdir -p "$HOME/.vst3"
rm -rf "$installed"
cp -R "$built" "$installed"
echo "Installed: $installed"

build/bin/quivet-host info "$installed"
