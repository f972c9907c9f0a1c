#!/bin/sh
# Rebuilds the short, damaged and junk-laden fixtures and their references from short
# synthetic chirps. X.s16 is the reference decode of X.wav (raw, 16-bit, little-endian,
# interleaved): sox's for ADPCM, mpg123's for MPEG; X.ffmpeg.s16 is ffmpeg's where
# mpg123 decodes nothing, X.ffmpeg_bytes the size of ffmpeg's decode where it differs.
# Needs the fixtures of ../decoders. Run from this directory.
set -eu
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# chunks.py IN OUT OP...: rewrites IN's data chunk: "set OFFSET VALUE" sets a byte,
# "first N" keeps N bytes, "insert OFFSET COUNT VALUE" inserts bytes; "mid" as an offset
# is the middle of the data. With OUT.mp3 instead of a WAV name, writes the bare data.
cat > "$tmp/chunks.py" <<'PY'
import struct, sys
src, dst, ops = sys.argv[1], sys.argv[2], sys.argv[3:]
d = open(src, 'rb').read()
chunks, p = [], 12
while p + 8 <= len(d):
    cid, n = d[p:p + 4], struct.unpack('<I', d[p + 4:p + 8])[0]
    chunks.append([cid, d[p + 8:p + 8 + n]])
    p += 8 + n + (n & 1)
data = bytearray(dict(chunks)[b'data'])
while ops:
    op = ops.pop(0)
    if op == 'set':
        at, v = ops.pop(0), int(ops.pop(0))
        data[int(at)] = v
    elif op == 'first':
        data = data[:int(ops.pop(0))]
    elif op == 'insert':
        at, n, v = ops.pop(0), int(ops.pop(0)), int(ops.pop(0))
        at = len(data) // 2 if at == 'mid' else int(at)
        data[at:at] = bytes([v]) * n
if dst.endswith('.mp3'):
    open(dst, 'wb').write(data)
    sys.exit()
body = b'WAVE'
for cid, v in chunks:
    v = bytes(data) if cid == b'data' else v
    body += cid + struct.pack('<I', len(v)) + v + (b'\0' if len(v) & 1 else b'')
open(dst, 'wb').write(b'RIFF' + struct.pack('<I', len(body)) + body)
PY
chunks() { python3 "$tmp/chunks.py" "$@"; }

# ADPCM block headers out of range: sox warns, takes 0 and decodes every block.
chunks ../decoders/ima_adpcm_sox_mono.wav ima_step_index_mono.wav set 2 200      # block 1 of 2
chunks ../decoders/ima_adpcm_sox_stereo.wav ima_step_index_stereo.wav set 518 89 # block 2 of 2, right channel
chunks ../decoders/ms_adpcm_sox_stereo.wav ms_predictor_stereo.wav set 0 255 set 513 7
for f in ima_step_index_mono ima_step_index_stereo ms_predictor_stereo; do
  sox "$f.wav" -t raw -e signed -b 16 -L "$f.s16" 2>/dev/null
done

# A UI click: less data than the nBlockAlign of 1152 that ffmpeg writes for MPEG.
sox -D -n -r 44100 -c 1 -b 16 "$tmp/click.wav" synth 0.2 sine 800-2000 gain -6
ffmpeg -loglevel error -y -i "$tmp/click.wav" -t 0.1 -c:a libmp3lame -b:a 64k -map_metadata -1 \
  -fflags +bitexact -f wav mpeg_click.wav
chunks mpeg_click.wav "$tmp/click.mp3"
mpg123 -q -s "$tmp/click.mp3" > mpeg_click.s16

# Its first frame alone (208 bytes at 64 kbit/s and 44.1 kHz): mpg123 holds it back for
# want of a next header; ffmpeg decodes it.
chunks mpeg_click.wav mpeg_one_frame.wav first 208
ffmpeg -loglevel error -y -i mpeg_one_frame.wav -f s16le mpeg_one_frame.ffmpeg.s16

# 2000 bytes of 0xFF in the middle of an MP3-in-WAV: mpg123 without a resync limit plays
# on past them; ffmpeg too, dropping the frame they cut into.
sox -D -n -r 44100 -c 1 -b 16 "$tmp/long.wav" synth 0.6 sine 300-2500 gain -8
ffmpeg -loglevel error -y -i "$tmp/long.wav" -c:a libmp3lame -b:a 64k -map_metadata -1 -fflags +bitexact \
  -f wav "$tmp/long_mp3.wav"
chunks "$tmp/long_mp3.wav" mpeg_garbage.wav insert mid 2000 255
chunks mpeg_garbage.wav "$tmp/garbage.mp3"
mpg123 -q --resync-limit -1 -s "$tmp/garbage.mp3" > mpeg_garbage.s16
ffmpeg -loglevel quiet -i mpeg_garbage.wav -f s16le - | wc -c > mpeg_garbage.ffmpeg_bytes
