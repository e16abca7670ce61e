#!/usr/bin/env bash
# The real program under WebDriver (tests/webdriver): Selenium (Debian's python3-selenium) drives the
# test build through WebKitWebDriver in a world of its own (Xvfb and openbox, session bus and keyring, the
# fake service, the test game), writing a JUnit report to "$REPORTS/webdriver.xml". Uses the test build in
# build/release (or $TOLVO_BUILD), building the pieces it needs when they are missing.
set -uo pipefail
cd "$(dirname "$0")/.."
reports="${REPORTS:-$PWD/build/test-reports}"
build="${TOLVO_BUILD:-$PWD/build/release}"
mkdir -p "$reports"

if [ ! -d dist ]; then
  (cd web && npm run --silent build) || { echo "test-webdriver: the pages did not build"; exit 1; }
fi
if [ -f "$build/CMakeCache.txt" ]; then
  cmake --build "$build" --target webdriver_world_host -j "${JOBS:-$(nproc)}" >/dev/null ||
    { echo "test-webdriver: the world host did not build"; exit 1; }
else
  scripts/build.sh release >/dev/null || { echo "test-webdriver: the test build failed"; exit 1; }
fi

# Debian's Python, where python3-selenium lives, whatever python3 comes first in PATH.
export PYTHONDONTWRITEBYTECODE=1
TOLVO_BUILD="$build" /usr/bin/python3 -m pytest -p no:cacheprovider -q tests/webdriver \
  -o junit_suite_name=webdriver --junitxml="$reports/webdriver.xml"
