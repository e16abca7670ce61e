#!/usr/bin/env bash
# Starts the application, by default the shipped build (build/release); with no display it starts a virtual
# one first. TOLVO_APP names another build of the program.
set -euo pipefail
cd "$(dirname "$0")/.."
app=${TOLVO_APP:-build/release/src/tolvo-dunmo}

if [ -z "${DISPLAY:-}" ]; then
  echo "run: no display found; starting the application on a virtual display (Xvfb)."
  exec xvfb-run --auto-servernum --server-args="-screen 0 1920x1080x24" "$app" "$@"
fi
exec "$app" "$@"
