#!/usr/bin/env bash
# The main command: installs the packages, builds Release, installs the module into ~/.vst3 and
# runs the main job through the installed module.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
scripts/configure.sh

build_dir=${BUILD_DIR:-build}
module_name="Quivet Delay.vst3"
built="$build_dir/QuivetDelay_artefacts/${BUILD_TYPE:-Release}/VST3/$module_name"
installed="$HOME/.vst3/$module_name"

mkdir -p "$HOME/.vst3"
rm -rf "$installed"
cp -R "$built" "$installed"
echo "Installed: $installed"

"$build_dir/bin/quivet-host" info "$installed"

# The demo: three plucked notes through the installed module in its default state, at 120 BPM
# 4/4 and 48 kHz, three seconds so every tap has rung out. The host writes the output and its
# picture and prints the dry copy and each tap it finds in the output.
demo_dir="$PWD/$build_dir/demo"
echo
echo "Demo render through the installed module:"
"$build_dir/bin/quivet-host" render "$installed" --signal demo --seconds 3 --rate 48000 --bpm 120 --time-signature 4/4 \
    --find-taps --out "$demo_dir/quivet-demo.wav" --png "$demo_dir/quivet-demo.png"

# The editor in its default state, opened by the same host from the installed module, as the
# screen shows it (on a virtual display when there is none).
echo
echo "Editor of the installed module:"
scripts/with-display.sh "$build_dir/bin/quivet-host" editor "$installed" --screenshot "$demo_dir/quivet-editor.png"

echo
echo "Demo output: $demo_dir/quivet-demo.wav"
echo "Demo picture: $demo_dir/quivet-demo.png"
echo "Editor picture: $demo_dir/quivet-editor.png"
