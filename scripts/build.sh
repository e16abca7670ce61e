#!/usr/bin/env bash
# Configures and builds one of the project's CMake trees:
#   release  the application and the tests that need a display (test hooks on)
#   asan     the unit tests under AddressSanitizer and UndefinedBehaviorSanitizer
#   bench    the benchmark programs, optimised
set -euo pipefail
cd "$(dirname "$0")/.."
kind=${1:?usage: build.sh release|asan|bench}
jobs=${JOBS:-$(nproc)}

case "$kind" in
  release) flags=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DTOLVO_TEST_BUILD=ON) ;;
  asan)    flags=(-DCMAKE_BUILD_TYPE=Debug -DTOLVO_SANITIZE=ON -DTOLVO_DESKTOP=OFF) ;;
  bench)   flags=(-DCMAKE_BUILD_TYPE=Release -DTOLVO_TESTS=OFF -DTOLVO_BENCH=ON) ;;
  *) echo "build.sh: unknown build '$kind'" >&2; exit 2 ;;
esac

cmake -S . -B "build/$kind" -G "Unix Makefiles" "${flags[@]}" >/dev/null
cmake --build "build/$kind" -j "$jobs"
