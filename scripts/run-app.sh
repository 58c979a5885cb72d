#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Starts the program; without a display it runs on a virtual one so that a
# headless machine can still start it. The window is then not visible and the
# program seems to hang, so the terminal is told why and how to stop it.
set -eu
exe="$1"
# A copy started from the build tree keeps its settings there, never among
# the user's own: a varnolt.INI beside it makes it a portable copy.
ini="$(dirname "$exe")/varnolt.INI"
[ -e "$ini" ] || : >"$ini"
if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
    exec "$exe"
fi
echo "no display: running on a virtual display; close with Ctrl+C" >&2
exec xvfb-run -a "$exe"
