#!/usr/bin/env bash
# Starts the application from the release build; with no display it starts a virtual one first.
set -euo pipefail
cd "$(dirname "$0")/.."
app=build/release/src/tolvo-dunmo

if [ -z "${DISPLAY:-}" ]; then
  echo "run: no display found; starting the application on a virtual display (Xvfb)."
  exec xvfb-run --auto-servernum --server-args="-screen 0 1920x1080x24" "$app" "$@"
fi
exec "$app" "$@"
