#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# make run without a display, stopped with Ctrl+C: the program it starts
# has a session bus of the run's own (so nothing starts one that outlives
# it), and Ctrl+C ends every process the run started. A stand-in program
# records the bus it was given and waits.
set -u
script="$1"
for tool in xvfb-run dbus-run-session; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        echo "SKIPPED: $tool is not installed (./scripts/install-deps.sh installs it)"
        exit 77
    fi
done
dir=$(mktemp -d "${TMPDIR:-/tmp}/varnolt-run-XXXXXX")
trap 'rm -rf "$dir"' EXIT
cat >"$dir/program" <<STANDIN
#!/bin/sh
echo "\${DBUS_SESSION_BUS_ADDRESS:-}" >"$dir/bus"
exec sleep 60
STANDIN
chmod +x "$dir/program"
# The run gets a process group of its own, as a terminal's foreground job
# has, with SIGINT as a terminal leaves it (a shell's background command
# would ignore it).
setsid env --default-signal=INT -u DISPLAY -u WAYLAND_DISPLAY -u DBUS_SESSION_BUS_ADDRESS \
    sh "$script" "$dir/program" >"$dir/out" 2>&1 &
run=$!
for _ in $(seq 100); do
    [ -e "$dir/bus" ] && break
    sleep 0.1
done
status=0
if ! grep -q . "$dir/bus" 2>/dev/null; then
    echo "FAIL: the program was started without a session bus of its own"
    cat "$dir/out"
    status=1
fi
# Ctrl+C reaches the whole foreground group (the shell's own kill may not
# take a group).
env kill -s INT -- "-$run"
for _ in $(seq 50); do
    [ -z "$(ps -o pid= -g "$run")" ] && break
    sleep 0.1
done
left=$(ps -o pid=,args= -g "$run")
if [ -n "$left" ]; then
    echo "FAIL: still running after Ctrl+C:"
    echo "$left"
    env kill -s KILL -- "-$run"
    status=1
fi
wait "$run" 2>/dev/null
exit $status
