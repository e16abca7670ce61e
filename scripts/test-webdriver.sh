#!/usr/bin/env bash
# The real program under WebDriver (tests/webdriver): Selenium (Debian's python3-selenium) drives the
# test build through WebKitWebDriver in a world of its own (Xvfb and openbox, session bus and keyring, the
# fake service, the test game), writing a JUnit report to "$REPORTS/webdriver.xml".
# Uses $TOLVO_BUILD, or the first test build (TOLVO_TEST_BUILD=ON) among build/test and build/release,
# building the pieces it needs; a shipped build's program, when there is one, is checked to refuse automation.
set -uo pipefail
cd "$(dirname "$0")/.."
reports="${REPORTS:-$PWD/build/test-reports}"
mkdir -p "$reports"

test_build() { grep -q '^TOLVO_TEST_BUILD:BOOL=ON' "$1/CMakeCache.txt" 2>/dev/null; }
shipped_build() { grep -q '^TOLVO_TEST_BUILD:BOOL=OFF' "$1/CMakeCache.txt" 2>/dev/null; }

build="${TOLVO_BUILD:-}"
for tree in build/test build/release; do
  [ -z "$build" ] && test_build "$tree" && build="$PWD/$tree"
done
if [ ! -d dist ]; then
  (cd web && npm run --silent build) || { echo "test-webdriver: the pages did not build"; exit 1; }
fi
if [ -z "$build" ]; then
  kind=release
  grep -q '^ *test)' scripts/build.sh && kind=test
  scripts/build.sh "$kind" >/dev/null || { echo "test-webdriver: the test build failed"; exit 1; }
  build="$PWD/build/$kind"
fi
cmake --build "$build" --target webdriver_world_host -j "${JOBS:-$(nproc)}" >/dev/null ||
  { echo "test-webdriver: the world host did not build"; exit 1; }

shipped=""
for tree in build/release build/shipped; do
  [ -z "$shipped" ] && shipped_build "$tree" && [ -x "$tree/src/tolvo-dunmo" ] && shipped="$PWD/$tree/src/tolvo-dunmo"
done

# Debian's Python, where python3-selenium lives, whatever python3 comes first in PATH.
export PYTHONDONTWRITEBYTECODE=1
TOLVO_BUILD="$build" TOLVO_SHIPPED_PROGRAM="$shipped" /usr/bin/python3 -m pytest -p no:cacheprovider -q \
  -W "ignore:platform is not a w3c capability:DeprecationWarning" \
  tests/webdriver -o junit_suite_name=webdriver --junitxml="$reports/webdriver.xml"
