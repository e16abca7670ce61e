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
