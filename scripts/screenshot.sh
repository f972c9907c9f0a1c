#!/usr/bin/env bash
# Renders the window designer with a small form to doc/formdesigner-gui.png, on Qt's
# offscreen platform (no display needed), with a private HOME.
#   bash scripts/screenshot.sh [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
[ -d "$build" ] || cmake --preset dev >/dev/null
cmake --build "$build" --target formdesigner-gui mirlock wavetool example_wav >/dev/null

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config XDG_STATE_HOME=$work/home/.local/state
export QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR=$work/runtime
mkdir -m 700 "$XDG_RUNTIME_DIR"
mkdir -p "$HOME"

# Two sounds at design positions of their own: the text form's Left and Top are replaced.
cp "$build/example.wav" "$work/Chime.wav"
"$build/programs/wavetool/wavetool" embed --text -o "$work/embedded.txt" "Chime=$work/Chime.wav" \
  "Alarm=$work/Chime.wav" >/dev/null
awk 'BEGIN { n = 0; split("24 32 136 32", pos, " ") }
     /^    Left = / { printf "    Left = %d\n", pos[2*n+1]; next }
     /^    Top = / { printf "    Top = %d\n", pos[2*n+2]; n++; next }
     { print }' \
  "$work/embedded.txt" >"$work/Sounds.txt"

"$build/programs/formdesigner-gui/formdesigner-gui" --package "$build/mirlock/libmirlock.so" \
  --select Chime --screenshot doc/formdesigner-gui.png "$work/Sounds.txt"
echo "wrote doc/formdesigner-gui.png"
