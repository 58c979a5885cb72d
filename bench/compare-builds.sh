#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Sets the rows of bench_pool (the walk, a folder summed whole, one removed
# whole) of two build directories side by side: each build's copy runs in
# turn, TIMES times, so that a machine busy with other work slows both
# alike; each row shows the median of each build's medians.
#   bench/compare-builds.sh BEFORE_BUILD AFTER_BUILD [TIMES] [warm|cold|both] [ROWS]
# ROWS: some of walk,sum,removal (all by default).
# Cold rows drop the kernel's caches and need root.
set -eu
before="$1"
after="$2"
times="${3:-3}"
modes="${4:-both}"
rows="${5:-walk,sum,removal}"
data="${VARNOLT_BENCH_DATA:-bench-data}"
for b in "$before" "$after"; do
    if [ ! -x "$b/bench/bench_pool" ]; then
        echo "compare-builds: $b/bench/bench_pool is missing (configure with -DVARNOLT_BENCH=ON)" >&2
        exit 2
    fi
done
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
for mode in warm cold; do
    [ "$modes" = both ] || [ "$modes" = "$mode" ] || continue
    i=0
    while [ "$i" -lt "$times" ]; do
        "$before/bench/bench_pool" "$data" 3 "$mode" "$rows" | sed 's/^/before /' >>"$out/rows"
        "$after/bench/bench_pool" "$data" 3 "$mode" "$rows" | sed 's/^/after /' >>"$out/rows"
        i=$((i + 1))
    done
done
awk '
function median(list,    n, v, i, j, t) {
    n = split(list, v, " ")
    for (i = 2; i <= n; i++)
        for (j = i; j > 1 && v[j - 1] + 0 > v[j] + 0; j--) { t = v[j]; v[j] = v[j - 1]; v[j - 1] = t }
    return n % 2 ? v[(n + 1) / 2] : (v[n / 2] + v[n / 2 + 1]) / 2
}
$3 ~ /^\((warm|cold)\):$/ && $4 == "median" {
    row = $2 " " $3
    if (!(row in seen)) { seen[row] = 1; order[++rows] = row }
    times[$1, row] = times[$1, row] " " $5
    next
}
$1 == "before" || $1 == "after" { $1 = ""; print "compare-builds:" $0 }
END {
    for (r = 1; r <= rows; r++) {
        row = order[r]
        b = median(times["before", row]); a = median(times["after", row])
        printf "%-24s before %.3f s, after %.3f s, after/before %.2f\n", row, b, a, (b > 0 ? a / b : 0)
    }
}' "$out/rows"
