#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# The project's habits, checked: every source formatted as .clang-format
# says, no line over 100 columns, and what .clang-tidy asks for (likely
# faults, needless copies, calls unsafe beside other threads, shadowed
# locals, names).
# clang-tidy ($CLANG_TIDY, else clang-tidy) reads the files a change
# touches (against LINT_BASE, by default the branch's upstream, plus what is
# not committed yet, plus every source that includes a touched header);
# LINT_ALL=1, or no base to compare with, reads them all.
#   scripts/lint.sh BUILD_DIR      (BUILD_DIR holds compile_commands.json)
set -eu
cd "$(dirname "$0")/.."
build=${1:-build}
fail=0

sources=$(git ls-files '*.cpp' '*.h' | grep -E '^(core|platform|ui|app|tests|bench)/')

# Formatting: clang-format as the project configures it.
if ! clang-format --dry-run --Werror $sources; then
    echo "lint: not formatted as .clang-format says (run clang-format -i on the files above)" >&2
    fail=1
fi

# What the formatter cannot break (a long literal, a path in a comment).
if awk 'length($0) > 100 { printf "%s:%d: %d columns (at most 100)\n", FILENAME, FNR, length($0); bad = 1 }
        END { exit bad }' $sources; then :; else
    fail=1
fi

# clang-tidy on the translation units of the touched files.
tidy=$(command -v "${CLANG_TIDY:-clang-tidy}" || true)
if [ -z "$tidy" ]; then
    echo "lint: clang-tidy is not installed (scripts/install-deps.sh installs it)" >&2
    exit 1
fi
if [ ! -f "$build/compile_commands.json" ]; then
    echo "lint: $build/compile_commands.json is missing: configure the build first" >&2
    exit 1
fi
base=""
if [ "${LINT_ALL:-0}" != 1 ]; then
    base=$(git merge-base HEAD "${LINT_BASE:-@{upstream}}" 2>/dev/null || true)
fi
if [ -n "$base" ]; then
    touched=$( (git diff --name-only "$base"; git ls-files --others --exclude-standard) |
              grep -E '^(core|platform|ui|app|tests|bench)/.*\.(cpp|h)$' | sort -u || true)
else
    touched=$sources
fi
units=""
for f in $touched; do
    [ -f "$f" ] || continue
    case "$f" in
    *.cpp) units="$units $f" ;;
    *.h) units="$units $(git grep -l -E "#include \"([a-z]+/)?$(basename "$f")\"" -- '*.cpp' || true)" ;;
    esac
done
units=$(printf '%s\n' $units | grep -E '^(core|platform|ui|app|tests|bench)/' | sort -u || true)
if [ -n "$units" ]; then
    # Only the sources the build compiles are in the database (the
    # benchmarks only when they are built).
    known=$(sed -n 's/^ *"file": "\(.*\)",*$/\1/p' "$build/compile_commands.json")
    list=""
    for u in $units; do
        if printf '%s\n' "$known" | grep -qx "$(pwd)/$u"; then
            list="$list $u"
        fi
    done
    if [ -n "$list" ]; then
        echo "lint: clang-tidy on $(echo $list | wc -w) files"
        # shellcheck disable=SC2086
        # One file a run, so that its findings stand together; the counts
        # of warnings it leaves out (system headers) are not shown.
        # shellcheck disable=SC2086
        found=$(printf '%s\n' $list |
                xargs -P "$(nproc 2>/dev/null || echo 2)" -n 1 "$tidy" -p "$build" --quiet 2>&1 |
                grep -v -E '^[0-9]+ warnings?( and [0-9]+ errors?)? (generated|treated as errors)\.$' || true)
        [ -z "$found" ] || printf '%s\n' "$found"
        if printf '%s\n' "$found" | grep -q 'error:'; then
            echo "lint: clang-tidy found faults (see .clang-tidy for what it checks and why)" >&2
            fail=1
        fi
    fi
fi
exit $fail
