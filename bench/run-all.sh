#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs every benchmark of the build directory given as $1. The generated
# trees are kept in bench-data/ and reused by later runs. With another
# build directory as $2, the rows of bench_pool of both are then set side
# by side ($2 before, $1 after; bench/compare-builds.sh).
set -eu
build="${1:-build}"
data="${VARNOLT_BENCH_DATA:-bench-data}"
mkdir -p "$data"
status=0
for b in "$build"/bench/bench_*; do
    [ -f "$b" ] && [ -x "$b" ] || continue
    echo "== $(basename "$b")"
    QT_QPA_PLATFORM=offscreen "$b" "$data" || status=1
done
if [ -n "${2:-}" ]; then
    echo "== $2 against $build"
    VARNOLT_BENCH_DATA="$data" "$(dirname "$0")/compare-builds.sh" "$2" "$build" || status=1
fi
exit $status
