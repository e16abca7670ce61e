#!/usr/bin/env bash
# The real program under WebDriver (tests/webdriver): Selenium (Debian's python3-selenium) drives the
# test build through WebKitWebDriver in a world of its own (Xvfb and openbox, session bus and keyring, the
# fake service, the test game), writing a JUnit report to "$REPORTS/webdriver.xml".
# Drives the test build (build/test, or $TOLVO_BUILD), building the pieces it needs; the shipped program
# (build/release), when it is built, is checked to refuse automation.
set -uo pipefail
cd "$(dirname "$0")/.."
reports="${REPORTS:-$PWD/build/test-reports}"
mkdir -p "$reports"

build="${TOLVO_BUILD:-$PWD/build/test}"
if [ ! -d dist ]; then
  (cd web && npm run --silent build) || { echo "test-webdriver: the pages did not build"; exit 1; }
fi
if [ ! -f "$build/CMakeCache.txt" ]; then
  scripts/build.sh test >/dev/null || { echo "test-webdriver: the test build failed"; exit 1; }
fi
cmake --build "$build" --target webdriver_world_host -j "${JOBS:-$(nproc)}" >/dev/null ||
  { echo "test-webdriver: the world host did not build"; exit 1; }

shipped=""
[ -x build/release/src/tolvo-dunmo ] && shipped="$PWD/build/release/src/tolvo-dunmo"

# Debian's Python, where python3-selenium lives, whatever python3 comes first in PATH.
export PYTHONDONTWRITEBYTECODE=1
TOLVO_BUILD="$build" TOLVO_SHIPPED_PROGRAM="$shipped" /usr/bin/python3 -m pytest -p no:cacheprovider -q \
  -W "ignore:platform is not a w3c capability:DeprecationWarning" \
  tests/webdriver -o junit_suite_name=webdriver --junitxml="$reports/webdriver.xml"
