#!/usr/bin/env bash
# Development: the pages from the front end's development server (live reload), the back end from the
# development build (build/test, which has the --dev-server option). The server stops with the application.
set -euo pipefail
cd "$(dirname "$0")/.."

(cd web && exec npx vite --host localhost) &
server=$!
trap 'kill "$server" 2>/dev/null || true' EXIT
port=$(node -e 'console.log(require("./config/build.json").devServerPort)')
for _ in $(seq 1 100); do
  (exec 3<>"/dev/tcp/localhost/$port") 2>/dev/null && break
  sleep 0.2
done
TOLVO_APP=build/test/src/tolvo-dunmo scripts/run.sh --dev-server "$@"
