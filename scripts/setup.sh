#!/usr/bin/env bash
# Installs what the project needs on a Debian 12 machine: Debian packages, the npm packages of the pages, the
# fakes and the recognition oracle, and the recognition models. Safe to run again: it only installs what is missing.
set -euo pipefail
cd "$(dirname "$0")/.."

as_root() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

missing_packages() {
  local pkg
  grep -v -E '^\s*(#|$)' scripts/debian-packages.txt | while read -r pkg; do
    dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed' || echo "$pkg"
  done
}

# Node.js may come from the machine image rather than Debian; an existing node and npm are kept.
mapfile -t missing < <(missing_packages)
if command -v node >/dev/null && command -v npm >/dev/null; then
  mapfile -t missing < <(printf '%s\n' "${missing[@]}" | grep -v -x -E 'nodejs|npm' || true)
fi
if [ "${#missing[@]}" -gt 0 ] && [ -n "${missing[0]}" ]; then
  echo "setup: installing Debian packages: ${missing[*]}"
  as_root env DEBIAN_FRONTEND=noninteractive apt-get update -qq
  as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# npm packages of each Node project, from its committed lock file.
for project in web tests/fakes tests/oracle; do
  [ -f "$project/package-lock.json" ] || continue
  stamp="$project/node_modules/.package-lock.json"
  if [ ! -f "$stamp" ] || [ "$project/package-lock.json" -nt "$stamp" ]; then
    echo "setup: npm ci in $project"
    (cd "$project" && npm ci --no-audit --no-fund --loglevel=error)
  fi
done

scripts/fetch-models.sh
