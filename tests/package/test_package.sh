#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# The Debian package, built from the build tree as it is: its name, version
# and fields; exactly the files make install installs; no error from
# lintian; and the program unpacked from it runs: --version, --list on a
# small tree, and the window, started by its desktop entry's Exec line on
# the offscreen platform, answers a second start and stores its folder.
# Exits 77 (skipped) when a packaging tool is missing.
#
# Usage: test_package.sh CPACK BUILD-DIR VERSION
set -eu
cpack=$1 build=$2 version=$3

for tool in "$cpack" dpkg-deb dpkg-shlibdeps lintian; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        echo "SKIPPED: $tool is not installed (./scripts/install-deps.sh installs it)"
        exit 77
    fi
done

tmp=$(mktemp -d)
window=
cleanup() {
    [ -n "$window" ] && kill "$window" 2>/dev/null
    rm -rf "$tmp"
}
trap cleanup EXIT
fail() {
    echo "FAILED: $*" >&2
    exit 1
}

# The package, into the test's own folder.
if ! "$cpack" --config "$build/CPackConfig.cmake" -G DEB -B "$tmp/pkg" >"$tmp/cpack.log" 2>&1; then
    cat "$tmp/cpack.log" >&2
    fail "cpack could not build the package"
fi
deb="$tmp/pkg/varnolt_${version}_$(dpkg --print-architecture).deb"
[ -f "$deb" ] || fail "no $(basename "$deb"); the package folder holds: $(ls "$tmp/pkg")"
for field in "Package: varnolt" "Version: $version" "Section: utils"; do
    dpkg-deb -f "$deb" "${field%%:*}" | grep -qx "${field#*: }" ||
        fail "the package's ${field%%:*} is not ${field#*: }: $(dpkg-deb -f "$deb" "${field%%:*}")"
done
depends=$(dpkg-deb -f "$deb" Depends)
for library in libc6 libqt6core6 libqt6widgets6 libqt6printsupport6; do
    echo "$depends" | grep -q "$library (>= " ||
        fail "Depends lacks $library as dpkg-shlibdeps finds it: $depends"
done

# What make install puts in place, under the package's prefix.
DESTDIR="$tmp/installed" cmake --install "$build" --prefix /usr >/dev/null
dpkg-deb -x "$deb" "$tmp/root"
(cd "$tmp/installed" && find . | sort) >"$tmp/installed.list"
(cd "$tmp/root" && find . | sort) >"$tmp/package.list"
diff -u "$tmp/installed.list" "$tmp/package.list" >&2 ||
    fail "the package does not hold what make install installs (- install, + package)"
for file in usr/bin/varnolt usr/share/man/man1/varnolt.1.gz usr/share/doc/varnolt/copyright \
    usr/share/applications/org.varnolt.Varnolt.desktop \
    usr/share/metainfo/org.varnolt.Varnolt.metainfo.xml \
    usr/share/icons/hicolor/scalable/apps/varnolt.svg; do
    [ -f "$tmp/root/$file" ] || fail "the package lacks /$file"
done

# Lintian's errors fail the test; its warnings and notes are shown.
lintian --fail-on error "$deb" 2>&1 | grep -v '^running with root privileges' >"$tmp/lintian.log" ||
    true
cat "$tmp/lintian.log"
! grep -q '^E: ' "$tmp/lintian.log" || fail "lintian found errors"

# The unpacked program, with a home of its own and no display.
unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM LANGUAGE
export HOME="$tmp/home" XDG_CONFIG_HOME="$tmp/home/config" XDG_DATA_HOME="$tmp/home/data"
export XDG_RUNTIME_DIR="$tmp/runtime" LC_ALL=C.UTF-8
mkdir -p "$HOME" "$tmp/tree/sub"
mkdir -m 700 "$XDG_RUNTIME_DIR"
: >"$tmp/tree/a.bak"
: >"$tmp/tree/sub/b.bak"
: >"$tmp/tree/keep.txt"
exe="$tmp/root/usr/bin/varnolt"
got=$("$exe" --version)
[ "$got" = "Varnolt $version" ] || fail "--version says: $got"
got=$("$exe" --list --mask '*.bak' "$tmp/tree")
want=$(printf '%s\n%s' "$tmp/tree/a.bak" "$tmp/tree/sub/b.bak")
[ "$got" = "$want" ] || fail "--list lists: $got"

# The window, as a launcher starts it from the desktop entry, with the
# folder for %f.
exec_line=$(sed -n 's/^Exec=//p' "$tmp/root/usr/share/applications/org.varnolt.Varnolt.desktop")
[ "$exec_line" = "varnolt %f" ] || fail "the desktop entry runs: $exec_line"
export PATH="$tmp/root/usr/bin:$PATH"
QT_QPA_PLATFORM=offscreen varnolt "$tmp/tree" 2>"$tmp/window.log" &
window=$!
socket="$XDG_RUNTIME_DIR/varnolt-$(id -u).socket"
tries=0
until [ -S "$socket" ]; do
    tries=$((tries + 1))
    [ $tries -le 200 ] || fail "the window did not start: $(cat "$tmp/window.log")"
    kill -0 "$window" 2>/dev/null || fail "the window ended: $(cat "$tmp/window.log")"
    sleep 0.1
done
# A second start hands its folder to the window and ends: the window runs.
QT_QPA_PLATFORM=offscreen timeout 20 varnolt "$tmp/tree/sub" ||
    fail "a second start was not answered"
kill -TERM "$window"
status=0
wait "$window" || status=$?
window=
[ $status -eq 0 ] || fail "the window ended with status $status: $(cat "$tmp/window.log")"
grep -qxF "Directory=$tmp/tree/sub" "$XDG_CONFIG_HOME/Quimbrel/varnolt.INI" ||
    fail "the window did not store the folder it was handed"
echo "package $(basename "$deb"): $(wc -l <"$tmp/package.list") entries, runs"
