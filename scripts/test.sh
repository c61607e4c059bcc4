#!/usr/bin/env bash
# The test command. Each stage fails when it runs nothing, so a broken set-up
# cannot pass by testing nothing:
#   0. checks that each module of src/ includes only the modules it declares
#      in src/CMakeLists.txt, without a cycle (this needs nothing installed or
#      built, so it fails the run at once);
#   1. installs what is missing, the test-only tools included;
#   2. builds every target with AddressSanitizer and UndefinedBehaviorSanitizer
#      (warnings are errors) and runs every test with CTest under Xvfb; tests
#      that need X or an outside program must run here, never skip (the
#      panel pages' tests, label "pages", run here in Debian's Chromium);
#   3. builds every test binary holding a test labelled "threads" with
#      ThreadSanitizer and runs those tests again;
#   4. builds the libFuzzer targets with clang and runs each for 20 s from a
#      fixed seed, keeping each target's whole log in build/fuzz/logs/.
set -euo pipefail
cd "$(dirname "$0")/.."
echo "== module layers"
scripts/check_layers.sh
scripts/setup.sh --tests

jobs=$(nproc)
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
# Read by tests/support/test_requirements.h: a test whose X display or tool
# is missing fails instead of skipping.
export TESSARY_CI_REQUIRE=1

# The names of the tests labelled exactly "threads" in a configured tree.
threads_tests() {
  (cd "$1" && ctest -N -L '^threads$') | sed -n 's/^ *Test *#[0-9]*: //p' | sort
}

echo "== sanitizer build and every test"
cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTESSARY_SANITIZE=ON -DTESSARY_WERROR=ON >/dev/null
cmake --build build/test -j "$jobs"
(cd build/test && xvfb-run -a -s "-screen 0 1280x1024x24" ctest --no-tests=error --output-on-failure -j "$jobs")

echo "== thread tests under ThreadSanitizer"
# The tree builds only tessary_thread_tests (every binary registered with the
# label through tessary_discover_tests). A "threads" test whose binary it did
# not build would not be listed there: the lists of both trees must agree.
cmake -S . -B build/tsan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTESSARY_TSAN=ON -DTESSARY_BENCH=OFF -DTESSARY_WERROR=ON >/dev/null
cmake --build build/tsan -j "$jobs" --target tessary_thread_tests
not_built=$(comm -23 <(threads_tests build/test) <(threads_tests build/tsan))
if [ -n "$not_built" ]; then
  echo "test: these \"threads\" tests are not built in the ThreadSanitizer tree" >&2
  echo "(register their binary with tessary_discover_tests(... LABELS \"threads\")):" >&2
  echo "$not_built" >&2
  exit 1
fi
(cd build/tsan && TSAN_OPTIONS=halt_on_error=1 ctest --no-tests=error --output-on-failure -L '^threads$')

echo "== fuzz targets"
# Each fuzz/fuzz_<name>.cpp is a target. It starts from a fixed seed and from
# its seed folders when they exist: fuzz/corpus/<name>/ (inputs kept in the
# repository) and build/fuzz/corpus/<name>/ (inputs the fuzz build generates,
# for example in a step the target depends on). Those are only read: what the
# run finds goes to build/fuzz/found/<name>/, emptied first, so every run
# starts from the same inputs. A crash leaves its input in
# build/fuzz/artifacts/<name>/.
targets=()
for source in fuzz/fuzz_*.cpp; do
  if [ -e "$source" ]; then targets+=("$(basename "$source" .cpp)"); fi
done
if [ "${#targets[@]}" -eq 0 ]; then
  echo "test: no fuzz target in fuzz/" >&2
  exit 1
fi
# Each target is also named: one the build no longer defines fails here, even
# where an older build left its program behind.
CC=clang CXX=clang++ cmake -S . -B build/fuzz -G Ninja -DTESSARY_FUZZ=ON >/dev/null
cmake --build build/fuzz -j "$jobs" --target all "${targets[@]}"
mkdir -p build/fuzz/logs
failed=()
for name in "${targets[@]}"; do
  binary=build/fuzz/fuzz/$name
  if [ ! -x "$binary" ]; then
    echo "test: the fuzz target $name was not built" >&2
    exit 1
  fi
  work=build/fuzz/found/$name
  rm -rf "$work"
  mkdir -p "$work" "build/fuzz/artifacts/$name"
  folders=("$work")
  for seeds in "fuzz/corpus/$name" "build/fuzz/corpus/$name"; do
    if [ -d "$seeds" ]; then folders+=("$seeds"); fi
  done
  log=build/fuzz/logs/$name.log
  seeds_read=("${folders[@]:1}")
  echo "fuzzing $name for 20 s (seed folders: ${seeds_read[*]:-none})"
  if "$binary" -seed=1 -max_total_time=20 -timeout=5 -print_final_stats=1 \
       -artifact_prefix="build/fuzz/artifacts/$name/" "${folders[@]}" >"$log" 2>&1; then
    grep -E '^(Done|stat::number_of_executed_units)' "$log" || true
  else
    cat "$log" >&2
    echo "test: $name failed; its whole log is $log" >&2
    failed+=("$name")
  fi
done
if [ "${#failed[@]}" -gt 0 ]; then
  echo "test: fuzz targets failed: ${failed[*]}" >&2
  exit 1
fi
echo "test: every stage passed"
