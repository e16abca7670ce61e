#!/usr/bin/env bash
# The page tests in Debian's Chromium: the built pages on loopback, a fake shell bridge in every page and
# the fake service behind the HTTP bridge. Writes a JUnit report to $REPORTS/pages-browser.xml and the
# screenshots beside it.
set -euo pipefail
cd "$(dirname "$0")/../web"
reports="${REPORTS:-$PWD/../build/test-reports}"
mkdir -p "$reports"

chromium="${CHROMIUM_PATH:-/usr/bin/chromium}"
if [ ! -x "$chromium" ]; then
  echo "test-pages-browser: $chromium is missing (Debian package chromium)" >&2
  exit 1
fi

export CHROMIUM_PATH="$chromium"
export SCREENSHOTS="$reports/pages-browser-screenshots"
npx vitest run -c browser/vitest.config.ts \
  --reporter=default --reporter=junit --outputFile.junit="$reports/pages-browser.xml"
