#!/usr/bin/env bash
# Makes examples/sounds.dfm, the form both examples play, in the terminal designer: three
# TWaves (a PCM chime the build generates, and the project's own GSM and MP3 test sounds),
# the second stored with Volume = 60, the last with Loop = True. Run from the sources after building:
#   bash examples/make_sounds_form.sh [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$build/example.wav" "$work/chime.wav"
cp tests/data/gsm_mono.wav "$work/voice.wav"
cp tests/data/mpeg_layer3_stereo.wav "$work/blip.wav"
(cd "$work" && HOME=$work XDG_STATE_HOME=$work/state "$OLDPWD/$build/programs/formdesigner/formdesigner" \
  --package "$OLDPWD/$build/mirlock/libmirlock.so") <<'SCRIPT'
drop TWave
rename Wave1 Chime
set WaveLoadFile chime.wav
drop TWave
rename Wave1 Voice
set WaveLoadFile voice.wav
set Volume 60
drop TWave
rename Wave1 Blip
set WaveLoadFile blip.wav
set Loop True
list
save sounds.dfm
quit
SCRIPT
cp "$work/sounds.dfm" examples/sounds.dfm
echo "wrote examples/sounds.dfm"
