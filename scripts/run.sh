#!/usr/bin/env bash
# Installs what is missing, builds the program in release form and runs it.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DTESSARY_TESTS=OFF >/dev/null
cmake --build build/release --target tessary
exec build/release/src/tessary "$@"
