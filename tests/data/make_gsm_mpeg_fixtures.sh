#!/bin/sh
# Rebuilds the GSM and MPEG fixtures and their references from short synthetic chirps.
# gsm_*.s16 is sox's decode; mpeg_*.s16 is mpg123's decode of the data chunk's bytes
# (raw, 16-bit, little-endian, interleaved). Run from this directory.
set -eu
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
sox -D -n -r 8000 -c 1 -b 16 "$tmp/gsm.wav" synth 0.4 sine 300-2000 gain -6
sox -D -n -r 44100 -c 2 -b 16 "$tmp/l3.wav" synth 0.15 sine 440-3000 sine 660 gain -8
sox -D -n -r 32000 -c 1 -b 16 "$tmp/l2.wav" synth 0.2 sine 500-4000 gain -6

sox -D "$tmp/gsm.wav" -e gsm-full-rate gsm_mono.wav
sox gsm_mono.wav -t raw -e signed -b 16 -L gsm_mono.s16

ffmpeg -loglevel error -y -i "$tmp/l3.wav" -c:a libmp3lame -b:a 96k -f wav mpeg_layer3_stereo.wav
ffmpeg -loglevel error -y -i "$tmp/l2.wav" -c:a mp2 -b:a 64k -f wav mpeg_layer2_mono.wav
for f in mpeg_layer3_stereo mpeg_layer2_mono; do
  # The data chunk's body, found by walking the chunks.
  python3 - "$f.wav" "$tmp/$f.mp3" <<'PY'
import struct, sys
d = open(sys.argv[1], 'rb').read()
p = 12
while p + 8 <= len(d):
    cid, n = d[p:p + 4], struct.unpack('<I', d[p + 4:p + 8])[0]
    if cid == b'data':
        open(sys.argv[2], 'wb').write(d[p + 8:p + 8 + n])
        break
    p += 8 + n + (n & 1)
PY
  mpg123 -q -s "$tmp/$f.mp3" > "$f.s16"
done
