#!/usr/bin/env bash
# Installs what is missing, builds every test with AddressSanitizer and
# UndefinedBehaviorSanitizer, runs them all with CTest (the ones that need an
# X server under Xvfb), then runs the thread tests under ThreadSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh

jobs=$(nproc)
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTESSARY_SANITIZE=ON >/dev/null
cmake --build build/test -j "$jobs"
(cd build/test && xvfb-run -a -s "-screen 0 1280x1024x24" ctest --output-on-failure -j "$jobs")

# The thread tests again under ThreadSanitizer, in a tree of their own.
cmake -S . -B build/tsan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTESSARY_TSAN=ON -DTESSARY_BENCH=OFF >/dev/null
cmake --build build/tsan -j "$jobs" --target test_threads
(cd build/tsan && TSAN_OPTIONS=halt_on_error=1 ctest --output-on-failure -L threads)

# The fuzz targets, built with clang and libFuzzer, each run briefly from a
# fixed seed so that a crash or hang on common inputs fails the run.
CC=clang CXX=clang++ cmake -S . -B build/fuzz -G Ninja -DTESSARY_FUZZ=ON >/dev/null
cmake --build build/fuzz -j "$jobs"
for target in build/fuzz/fuzz/fuzz_*; do
  [ -x "$target" ] || continue
  echo "fuzzing $(basename "$target") for 20 s"
  (cd build/fuzz && "../../$target" -seed=1 -max_total_time=20 -timeout=5 -print_final_stats=0 2>&1 | tail -n 1)
done
