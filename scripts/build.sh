#!/usr/bin/env bash
# Configures and builds one of the project's CMake trees:
#   release  the program users run: no test hooks, no tests (`make build`, `make run`)
#   test     the program with its test hooks, and the tests that need a display or the real program
#   asan     the unit tests under AddressSanitizer and UndefinedBehaviorSanitizer, without a display
#   bench    the benchmark programs, optimised
# Every tree is a unity build; the test trees keep line tables only as debug information (stack traces under
# the sanitizers and in crash reports stay complete; a debugger sees no local variables there).
# JOBS sets the build's width; by default every processor of the machine.
set -euo pipefail
cd "$(dirname "$0")/.."
kind=${1:?usage: build.sh release|test|asan|bench}
source scripts/machine-jobs.sh
jobs=${JOBS:-$(machine_jobs)}

case "$kind" in
  release) flags=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DTOLVO_TEST_BUILD=OFF -DTOLVO_TESTS=OFF) ;;
  test)    flags=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DTOLVO_TEST_BUILD=ON -DTOLVO_TEST_SET=desktop
                  -DTOLVO_LINE_TABLES_ONLY=ON) ;;
  asan)    flags=(-DCMAKE_BUILD_TYPE=Debug -DTOLVO_SANITIZE=ON -DTOLVO_DESKTOP=OFF -DTOLVO_TEST_SET=unit
                  -DTOLVO_LINE_TABLES_ONLY=ON) ;;
  bench)   flags=(-DCMAKE_BUILD_TYPE=Release -DTOLVO_TESTS=OFF -DTOLVO_BENCH=ON) ;;
  *) echo "build.sh: unknown build '$kind'" >&2; exit 2 ;;
esac
# Most of the compile time goes to the same library templates (JSON, GoogleTest, oneDNN) parsed, instantiated
# and optimised again in every source file; unity builds do that once per batch of files.
flags+=(-DCMAKE_UNITY_BUILD=ON)

cmake -S . -B "build/$kind" -G "Unix Makefiles" "${flags[@]}" >/dev/null
cmake --build "build/$kind" -j "$jobs"
