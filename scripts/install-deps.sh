#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the Debian packages needed to build, run and test Varnolt.
# Works as root and, through sudo, as a normal user. Only missing packages
# are installed, so a machine that has everything is left untouched.
set -eu

PACKAGES="
build-essential
cmake
make
pkg-config
qt6-base-dev
qt6-base-dev-tools
libgl-dev
libgtest-dev
fonts-liberation2
xvfb
xauth
dbus-daemon
poppler-utils
appstream
desktop-file-utils
mandoc
dpkg-dev
lintian
trash-cli
git
libsqlite3-dev
mercurial
subversion
fossil
qt6-tools-dev
qt6-l10n-tools
qt6-translations-l10n
clang-format
clang-tidy
elixir
composer
python3-venv
"
# elixir, composer and python3-venv let Mix, Composer and venv make their
# own artefacts for tests/core/test_projecttools.cpp (cargo and npm come
# with the machine's Rust and Node.js; CMake is above). Tools of several
# hundred MB (GHC, or rebar3 with the Erlang it pulls in) are held to
# fixtures of their documented layout instead.
# The benchmarks compare with fd as well (make bench sets BENCH=ON).
if [ "${BENCH:-OFF}" = "ON" ]; then
    PACKAGES="$PACKAGES fd-find"
fi

missing=""
for p in $PACKAGES; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing="$missing $p"
    fi
done

[ -z "$missing" ] && exit 0

if [ "$(id -u)" -eq 0 ]; then
    SUDO=""
elif command -v sudo >/dev/null 2>&1; then
    SUDO="sudo"
else
    echo "install-deps: need root or sudo to install:$missing" >&2
    exit 1
fi

echo "install-deps: installing:$missing"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
# shellcheck disable=SC2086
$SUDO apt-get install -y -qq --no-install-recommends $missing
