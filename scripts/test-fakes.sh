#!/usr/bin/env bash
# Type-checks and tests the fake service (tests/fakes) over real HTTPS with its throwaway CA, writing a JUnit
# report to "$REPORTS/fakes.xml". Exits non-zero when the check or any test fails.
set -euo pipefail
cd "$(dirname "$0")/.."
reports="${REPORTS:-$PWD/build/test-reports}"
mkdir -p "$reports"
cd tests/fakes

if [ ! -d node_modules ]; then
  echo "test-fakes: installing the fakes' npm packages"
  npm ci --no-audit --no-fund --loglevel=error
fi

status=0
npx tsc --noEmit -p tsconfig.json || { echo "test-fakes: the type check failed"; status=1; }
npx vitest run --reporter=default --reporter=junit --outputFile.junit="$reports/fakes.xml" || status=1
exit $status
