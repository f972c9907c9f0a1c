#!/usr/bin/env bash
# Builds everything with the check preset (AddressSanitizer and UndefinedBehaviorSanitizer,
# warnings are errors, tests, benchmarks and the window required) and runs every test.
# The install and export checks need unsanitized libraries: the plain builds run them
# (CI's Release build, scripts/package.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
cmake --preset check >/dev/null
cmake --build --preset check
ctest --preset check -j "$(nproc)"
