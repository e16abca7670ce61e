#!/usr/bin/env bash
# Runs every benchmark program of the bench build (build/bench/bench/*), one after the other.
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
