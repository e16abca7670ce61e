#!/usr/bin/env bash
# ESLint over the pages (web/: typescript-eslint and the React hooks rules, web/eslint.config.js), writing a
# JUnit report to "$REPORTS/page-lint.xml". Any finding fails the suite.
set -uo pipefail
cd "$(dirname "$0")/.."
reports="${REPORTS:-$PWD/build/test-reports}"
mkdir -p "$reports"
json=$(mktemp)
trap 'rm -f "$json"' EXIT

(cd web && npm run --silent lint -- --format json --output-file "$json")
code=$?
# 0: clean, 1: findings; anything else means ESLint itself did not run through.
if [ "$code" -gt 1 ] || [ ! -s "$json" ]; then
  echo "test-page-lint: ESLint did not run (exit $code)"
  exit 1
fi
node scripts/eslint-junit.mjs "$json" "$reports/page-lint.xml" "$PWD/web"
