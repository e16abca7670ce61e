#!/usr/bin/env bash
# Builds and runs every test suite, then prints one closing line summing them all:
#   N passed, N failed[, N skipped]
# Exits non-zero when any suite failed or could not run.
set -uo pipefail
cd "$(dirname "$0")/.."
reports=build/test-reports
rm -rf "$reports"
mkdir -p "$reports"
status=0
# ctest runs many programs at once; a full OpenMP team in each of them would spin against the others.
export OMP_NUM_THREADS=2 OMP_WAIT_POLICY=passive

step() { echo; echo "== $*"; }

step "unit tests (AddressSanitizer + UndefinedBehaviorSanitizer)"
if scripts/build.sh asan; then
  ctest --test-dir build/asan -L unit -j "$(nproc)" --output-on-failure --no-tests=ignore \
    --output-junit "$PWD/$reports/ctest-unit.xml" || status=1
else
  echo "test: the sanitizer build failed"; status=1
fi

step "desktop and integration tests (virtual display)"
if (cd web && npm run --silent build) && scripts/build.sh release; then
  xvfb-run --auto-servernum --server-args="-screen 0 1920x1080x24" \
    ctest --test-dir build/release -LE unit -j "$(nproc)" --output-on-failure --no-tests=ignore \
    --output-junit "$PWD/$reports/ctest-desktop.xml" || status=1
else
  echo "test: the release build failed"; status=1
fi

step "page tests"
(cd web && npx vitest run --reporter=default --reporter=junit --outputFile.junit="../$reports/web-vitest.xml") || status=1

for extra in scripts/test-*.sh; do
  [ -x "$extra" ] || continue
  step "$(basename "$extra" .sh)"
  REPORTS="$PWD/$reports" "$extra" || status=1
done

echo
node scripts/test-summary.mjs "$reports" || status=1
exit $status
