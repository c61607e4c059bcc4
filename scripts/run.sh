#!/usr/bin/env bash
# Installs what building and running need (not the test-only tools: those
# come with scripts/test.sh), builds the program in release form and runs it.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DTESSARY_TESTS=OFF >/dev/null
cmake --build build/release --target tessary
exec build/release/src/tessary "$@"
