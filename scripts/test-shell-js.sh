#!/usr/bin/env bash
# The desktop shell's scripts under node's own test runner: the IPC allowlist hook (with the case table the
# C++ re-check shares) and the page-side API outside the shell. Writes JUnit to $REPORTS/shell-js.xml.
set -euo pipefail
cd "$(dirname "$0")/.."
reports=${REPORTS:-build/test-reports}
mkdir -p "$reports"

esbuild=web/node_modules/.bin/esbuild
if [ ! -x "$esbuild" ]; then
  echo "test-shell-js: $esbuild is missing; run 'make setup' (npm install in web/) first" >&2
  exit 1
fi
bundle_dir=build/shell-js
mkdir -p "$bundle_dir"
"$esbuild" platform/shell/js/index.ts --bundle --format=esm --platform=neutral --target=es2022 \
  --log-level=warning --outfile="$bundle_dir/page-api.mjs"

TOLVO_SHELL_API_BUNDLE="$PWD/$bundle_dir/page-api.mjs" node --test \
  --test-reporter=spec --test-reporter-destination=stdout \
  --test-reporter=./scripts/node-test-junit.mjs --test-reporter-destination="$reports/shell-js.xml" \
  tests/shell/js/*.test.mjs
