#!/usr/bin/env bash
# Checks the recognition network on our executor against ONNX Runtime (tests/oracle), writing a JUnit report to
# "$REPORTS/recognition-oracle.xml". Needs the test build's recognition_oracle_dump, or the program named by
# TOLVO_RECOGNITION_ORACLE_DUMP (a relative path is taken from the source tree's root). Skips when the models
# are missing; exits non-zero when a test fails.
set -euo pipefail
cd "$(dirname "$0")/.."
reports="${REPORTS:-$PWD/build/test-reports}"
mkdir -p "$reports"
export TOLVO_RECOGNITION_ORACLE_DUMP="${TOLVO_RECOGNITION_ORACLE_DUMP:-build/test/tests/ocr/recognition_oracle_dump}"
cd tests/oracle

if [ ! -d node_modules ]; then
  echo "test-recognition-oracle: installing the oracle's npm packages"
  npm ci --no-audit --no-fund --loglevel=error
fi

node --test --test-reporter=spec --test-reporter-destination=stdout \
  --test-reporter=../../scripts/node-test-junit.mjs --test-reporter-destination="$reports/recognition-oracle.xml" recognition.test.mjs
