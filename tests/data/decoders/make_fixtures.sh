#!/bin/sh
# Rebuilds the decoder fixtures and their references: each X.wav is encoded by sox or
# ffmpeg from a short synthetic chirp, and X.s16 is sox's decode of it (raw, 16-bit,
# little-endian, interleaved). Run from this directory.
set -eu
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
sox -n -r 8000 -c 1 -b 16 "$tmp/mono.wav" synth 0.1 sine 300-3500 gain -1
sox -n -r 8000 -c 2 -b 16 "$tmp/stereo.wav" synth 0.1 sine 200-3000 sine 3000-200 gain -2

for layout in mono stereo; do
  sox "$tmp/$layout.wav" -e ima-adpcm "ima_adpcm_sox_$layout.wav"
  ffmpeg -loglevel error -y -i "$tmp/$layout.wav" -c:a adpcm_ima_wav -block_size 1024 -map_metadata -1 \
    -fflags +bitexact "ima_adpcm_ffmpeg_$layout.wav"
  sox "$tmp/$layout.wav" -e ms-adpcm "ms_adpcm_sox_$layout.wav"
  ffmpeg -loglevel error -y -i "$tmp/$layout.wav" -c:a adpcm_ms -map_metadata -1 -fflags +bitexact \
    "ms_adpcm_ffmpeg_$layout.wav"
done
sox "$tmp/stereo.wav" -e u-law mulaw_stereo.wav
sox "$tmp/mono.wav" -e a-law alaw_mono.wav

for f in *.wav; do
  sox "$f" -t raw -e signed -b 16 -L "${f%.wav}.s16"
done
