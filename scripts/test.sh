#!/usr/bin/env bash
# Builds and runs every test suite, then prints one closing line summing them all:
#   N passed, N failed[, N skipped]
# Exits non-zero when any suite failed or could not run.
#
# Trees: build/asan (unit tests under the sanitizers), build/test (the program with its test hooks and the
# tests that need a display or the real program), build/release (the shipped program, checked for hooks).
# Every suite after the unit tests shares one virtual display ($DISPLAY); scripts/test-*.sh suites also get
# $REPORTS (write a JUnit file there) and $TOLVO_TEST_APP (the test build's program).
set -uo pipefail
cd "$(dirname "$0")/.."
source scripts/machine-jobs.sh
jobs=${JOBS:-$(machine_jobs)}
export JOBS=$jobs
reports=build/test-reports
rm -rf "$reports"
mkdir -p "$reports"
status=0

# The programs under test, not the builds: ctest runs many of them at once, and a full OpenMP team in each
# would spin against the others.
under_test=(env OMP_NUM_THREADS=2 OMP_WAIT_POLICY=passive)

# Processor seconds (user + system) of the finished child processes so far; with the wall time of a stage it
# tells a slow machine from a busy one.
children_cpu() {
  local fields
  read -r -a fields < "/proc/$$/stat"
  echo $(((fields[15] + fields[16]) / $(getconf CLK_TCK)))
}

stage_times=()
stage() {
  local name=$1 start=$SECONDS cpu_start
  cpu_start=$(children_cpu)
  shift
  echo
  echo "== $name"
  "$@"
  local code=$?
  stage_times+=("$(printf '%5d s  %6d s CPU  %s' $((SECONDS - start)) $(($(children_cpu) - cpu_start)) "$name")")
  [ $code -eq 0 ] || status=1
}

unit_tests() {
  if ! scripts/build.sh asan; then echo "test: the sanitizer build failed"; return 1; fi
  "${under_test[@]}" ctest --test-dir build/asan -L unit -j "$jobs" --output-on-failure --no-tests=ignore \
    --output-junit "$PWD/$reports/ctest-unit.xml"
}

builds_ok=true
desktop_builds() {
  (cd web && npm run --silent build) || { echo "test: the page build failed"; builds_ok=false; return 1; }
  scripts/build.sh test || { echo "test: the test build failed"; builds_ok=false; return 1; }
  scripts/build.sh release || { echo "test: the release build failed"; builds_ok=false; return 1; }
}

package_check() {
  node scripts/check-packages.mjs --junit "$reports/debian-packages.xml" build/asan build/test build/release
}

# One X server for every suite that needs a display; each desktop test that must own a display starts its own.
start_display() {
  local number_file
  number_file=$(mktemp)
  Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp 3>"$number_file" 2>/dev/null &
  display_pid=$!
  for _ in $(seq 1 100); do
    [ -s "$number_file" ] && break
    sleep 0.1
  done
  local number
  number=$(head -n 1 "$number_file")
  rm -f "$number_file"
  if [ -z "$number" ]; then echo "test: Xvfb did not start"; return 1; fi
  export DISPLAY=":$number"
  unset WAYLAND_DISPLAY
}
display_pid=
trap '[ -n "$display_pid" ] && kill "$display_pid" 2>/dev/null' EXIT

desktop_tests() {
  $builds_ok || return 1
  "${under_test[@]}" ctest --test-dir build/test -LE unit -j "$jobs" --output-on-failure --no-tests=ignore \
    --output-junit "$PWD/$reports/ctest-desktop.xml"
}

page_tests() {
  (cd web && npx vitest run --reporter=default --reporter=junit --outputFile.junit="../$reports/web-vitest.xml")
}

extra_suite() {
  REPORTS="$PWD/$reports" TOLVO_TEST_APP="$PWD/build/test/src/tolvo-dunmo" "${under_test[@]}" "$1"
}

stage "unit tests (AddressSanitizer + UndefinedBehaviorSanitizer)" unit_tests
stage "pages, test build and release build" desktop_builds
stage "Debian packages behind the builds" package_check
start_display || status=1
stage "desktop and integration tests (virtual display ${DISPLAY:-none})" desktop_tests
stage "page tests" page_tests
for extra in scripts/test-*.sh; do
  [ -x "$extra" ] || continue
  stage "$(basename "$extra" .sh)" extra_suite "$extra"
done

echo
echo "Stage times (${jobs} jobs; wall, then processor time of the stage's programs):"
printf '%s\n' "${stage_times[@]}"
echo
node scripts/test-summary.mjs "$reports" || status=1
exit $status
