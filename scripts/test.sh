#!/usr/bin/env bash
# Builds everything with the developer preset (warnings are errors, tests and benchmarks
# required) and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
cmake --preset dev >/dev/null
cmake --build --preset dev
ctest --preset dev -j "$(nproc)"
