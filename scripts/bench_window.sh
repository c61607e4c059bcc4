#!/usr/bin/env bash
# Measures the program's window as a writer meets it, on a private Xvfb
# screen of 1920×1080 with openbox: start-up (exec to the first damage of
# its window, median of 10 warm runs, the cold first run apart), memory and
# idle, and key press to pixels in an empty document and mid-novel. gedit,
# when installed, is measured the same way beside it. Release build.
#
#   scripts/bench_window.sh [--quick]     # --quick: 3 runs, 5 s warm-up, 50 keys
set -euo pipefail
cd "$(dirname "$0")/.."

runs=10 warm_up=30 keys=200 idle=30
if [ "${1:-}" = "--quick" ]; then runs=3 warm_up=5 keys=50 idle=5; fi

scripts/setup.sh --tests
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DTESSARY_TESTS=OFF >/dev/null
cmake --build build/release --target tessary probe_startup probe_keypress tessary_make_corpus \
  bench_render_thread bench_gpu slow_manifest_server
bin=build/release
program=$(pwd)/$bin/src/tessary

work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

# Polls a command every 50 ms for up to 20 s.
wait_for() {
  for _ in $(seq 400); do
    if "$@" >/dev/null 2>&1; then return 0; fi
    sleep 0.05
  done
  echo "bench_window: timed out waiting for: $*" >&2
  return 1
}

Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
pids+=($!)
wait_for grep -q '[0-9]' "$work/display"
export DISPLAY=":$(head -n1 "$work/display")"
openbox --sm-disable >"$work/openbox.log" 2>&1 &
pids+=($!)
wait_for sh -c 'xprop -root _NET_SUPPORTING_WM_CHECK | grep -q "window id"'
export GSETTINGS_BACKEND=memory NO_AT_BRIDGE=1 GIO_USE_VFS=local

"$bin/bench/tessary_make_corpus" >"$work/novel.md"
: >"$work/empty.md"
middle_line=$(( $(wc -l <"$work/novel.md") / 2 ))
gedit=$(command -v gedit || true)
# Each run types into a copy of its own, so every run starts from the same text.
novel_copy() {
  mkdir -p "$work/$1"
  cp "$work/novel.md" "$work/$1/novel.md"
  echo "$work/$1/novel.md"
}

echo "== machine: $(nproc) CPUs, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ //')"
echo "   load when starting: $(cut -d' ' -f1-3 /proc/loadavg) (a shared machine: compare within this run)"

echo "== floor: a bare EGL context on llvmpipe, the renderer's programs, one frame"
"$bin/bench/bench_render_thread" --benchmark_filter='BM_StartToFirstFrameOnAWindow' 2>/dev/null | grep BM_ || true
"$bin/bench/bench_gpu" --benchmark_filter='BM_CompileAndLinkEveryProgram' 2>/dev/null | grep BM_ || true

echo "== start-up, memory and idle"
"$bin/bench/probe_startup" -n "Untitled — Tessary" -N "$runs" -l "tessary, empty" --home "$work/start-empty" \
  --settled "start-up settled" --memory --idle "$idle" -- "$program"
"$bin/bench/probe_startup" -n "novel — Tessary" -N "$runs" -l "tessary, novel" --home "$work/start-novel" \
  --settled "start-up settled" --memory -- "$program" "$work/novel.md"
# The same with the automatic update check running through start-up: the
# manifest server answers after 1 s (with the running version: no dialog).
"$bin/bench/slow_manifest_server" 1000 >"$work/manifest-url" &
pids+=($!)
wait_for grep -q http "$work/manifest-url"
PROBE_UPDATE_MANIFEST=$(head -n1 "$work/manifest-url") \
  "$bin/bench/probe_startup" -n "novel — Tessary" -N "$runs" -l "tessary, novel, update check answering after 1 s" \
  --home "$work/start-novel-update" --settled "start-up settled" --memory -- "$program" "$work/novel.md"
if [ -n "$gedit" ]; then
  "$bin/bench/probe_startup" -n "novel.md" -N "$runs" -l "gedit, novel" --home "$work/start-gedit" --memory \
    -- "$gedit" -s "$work/novel.md"
  "$bin/bench/probe_startup" -n "empty.md" -N "$runs" -l "gedit, empty" --home "$work/start-gedit-empty" --memory \
    -- "$gedit" -s "$work/empty.md"
else
  echo "(gedit is not installed: no comparison)"
fi

echo "== key press to pixels ($keys keys at 10/s after ${warm_up} s of typing; ms)"
echo "| window | keys | median | p95 | p99 | max | no damage |"
echo "|---|---|---|---|---|---|---|"
"$bin/bench/probe_keypress" -n "Untitled — Tessary" -w "$warm_up" -c "$keys" -l "tessary, empty" \
  --home "$work/keys-empty" -- "$program"
"$bin/bench/probe_keypress" -n "novel — Tessary" -w "$warm_up" -c "$keys" -l "tessary, mid-novel" \
  --home "$work/keys-novel" --caret-mid "$(novel_copy doc-keys)" -- "$program" "$work/doc-keys/novel.md"
"$bin/bench/probe_keypress" -n "novel — Tessary" -w 0 -c "$keys" -l "tessary, mid-novel, cold start" \
  --home "$work/keys-novel-cold" --caret-mid "$(novel_copy doc-cold)" -- "$program" "$work/doc-cold/novel.md"
if [ -n "$gedit" ]; then
  "$bin/bench/probe_keypress" -n "empty.md" -w "$warm_up" -c "$keys" -l "gedit, empty" \
    --home "$work/keys-gedit-empty" -- "$gedit" -s "$work/empty.md"
  "$bin/bench/probe_keypress" -n "novel.md" -w "$warm_up" -c "$keys" -l "gedit, mid-novel" \
    --home "$work/keys-gedit" -- "$gedit" -s "+$middle_line" "$(novel_copy doc-gedit)"
fi
