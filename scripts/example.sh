#!/usr/bin/env bash
# The product's main job on a built-in example: build, then inspect a generated WAV file.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build --target wavetool example_wav >/dev/null
echo "$ wavetool info build/example.wav"
./build/programs/wavetool/wavetool info build/example.wav
