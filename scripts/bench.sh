#!/usr/bin/env bash
# Runs every benchmark program of the bench build (build/bench/bench/*), one after the other.
#
# Not among them: capture_latency, key press to the first "done" of the real program, which needs the test
# hooks and the desktop. Build it in its own optimised test tree (the pages first: cd web && npm ci && npm run
# build; and cd tests/fakes && npm ci for the fake service), then run it on two processors at AVX2:
#   cmake -S . -B build/latency -DCMAKE_BUILD_TYPE=Release -DTOLVO_TEST_BUILD=ON -DTOLVO_BENCH=ON \
#     -DTOLVO_TEST_SET=desktop -DCMAKE_UNITY_BUILD=ON
#   cmake --build build/latency --target tolvo-dunmo capture_latency
#   ONEDNN_MAX_CPU_ISA=AVX2 taskset -c 0,1 build/latency/bench/capture_latency 15
#
# Nor the two that measure what the real program costs, built in the same tree (the pages first, as above):
#   cmake --build build/latency --target tolvo-dunmo memory_footprint shift_load
# memory_footprint: each process's resident, proportional and private memory (/proc/<pid>/smaps_rollup:
# the program, WebKit's web processes (web 1 the main window's, web 2 the one the tray panel and the overlay
# share), its network process) and the total, with the pages signed in and the test server's mod panel open,
# after 20 captures and 30 s idle; --players 2000 adds a large roster; --shipped takes a shipped build
# (build/release/src/tolvo-dunmo) signed out, without the world.
# Give --program once per build to compare, e.g. a copy of the program from before a change and after it:
#   build/latency/bench/memory_footprint --program before/tolvo-dunmo --program build/latency/src/tolvo-dunmo \
#     --shipped build/release/src/tolvo-dunmo
# shift_load: N minutes of a shift (on duty, the mod panel shown) with each process's processor share and
# private memory each minute and the growth per hour over the second half; --mix shift (live events, mod
# calls, punishments, captures, the window hidden to the tray and back, stream drops), idle, events (one
# every 2 s), captures (every 2.6 s, the main window hidden, each card closed with the close key 1.2 s after it
# showed) or burst (50 events at once; the longest wait of a command to the main page):
#   build/latency/bench/shift_load --minutes 20 --mix shift
# Both hand --env NAME=value on to the program, e.g. a heap profiler's preload:
#   --env LD_PRELOAD=/usr/lib/heaptrack/libheaptrack_preload.so --env 'DUMP_HEAPTRACK_OUTPUT=/tmp/heap.$$.raw'
#   then /usr/lib/heaptrack/libexec/heaptrack_interpret < /tmp/heap.<pid>.raw | zstd > heap.zst; heaptrack_print heap.zst
# The program restarts itself once to set its inference threads, which drops the profiler's preload; give it the
# thread settings so it need not: --env OMP_NUM_THREADS=4 --env OMP_WAIT_POLICY=passive
set -euo pipefail
cd "$(dirname "$0")/.."
shopt -s nullglob
programs=()
for program in build/bench/bench/*; do
  [ -f "$program" ] && [ -x "$program" ] && programs+=("$program")
done
if [ "${#programs[@]}" -eq 0 ]; then
  echo "bench: no benchmark programs were built"
  exit 0
fi
for program in "${programs[@]}"; do
  echo "== $(basename "$program")"
  "$program"
done
