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
# Without a session bus the desktop libraries would start one of their own
# (dbus-launch and its dbus-daemon) that outlives the program and the
# virtual display. A session bus of the run's own ends with the run, Ctrl+C
# included: Ctrl+C reaches every process of the run, the bus as well.
if [ -z "${DBUS_SESSION_BUS_ADDRESS:-}" ] && command -v dbus-run-session >/dev/null 2>&1; then
    exec dbus-run-session -- xvfb-run -a "$exe"
fi
exec xvfb-run -a "$exe"
