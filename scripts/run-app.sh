#!/bin/sh
# Starts the program; without a display it runs on a virtual one so that a
# headless machine can still start it (the window is then not visible).
set -eu
exe="$1"
if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
    exec "$exe"
fi
echo "run-app: no display found; starting on a virtual X display (xvfb-run)" >&2
exec xvfb-run -a "$exe"
