#!/bin/bash
# The include loop check finds a loop that runs through a source file (a.cpp includes b.h,
# b.cpp includes a.h) and one that runs through headers of two folders, names the include
# lines, and passes a tree whose arrows all run one way.
# Usage: include_cycles_found.sh CHECK
set -u
check=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

mkdir -p "$work/low" "$work/high"
printf '#pragma once\n' >"$work/low/Base.h"
printf '#pragma once\n#include "low/Base.h"\n' >"$work/low/A.h"
printf '#include "low/A.h"\n#include "low/B.h"\n' >"$work/low/A.cpp"
printf '#pragma once\n#include "low/Base.h"\n#include <vector>\n' >"$work/low/B.h"
printf '#pragma once\n' >"$work/low/D.h"
printf '#pragma once\n#include "low/D.h"\n' >"$work/high/C.h"
"$check" "$work" low high >"$work/out" || fail "a tree without loops fails: $(cat "$work/out")"

printf '#include "low/B.h"\n#include "low/A.h"\n' >"$work/low/B.cpp"
printf '#pragma once\n#include "high/C.h"\n' >"$work/low/D.h"
if "$check" "$work" low high >"$work/out"; then
    fail "loops pass: $(cat "$work/out")"
fi
grep -qx 'FAIL: 2 units include each other: low/A low/B' "$work/out" || fail "$(cat "$work/out")"
grep -qF 'low/B -> low/A  (low/B.cpp:2)' "$work/out" || fail "no include line: $(cat "$work/out")"
grep -qx 'FAIL: 2 units include each other: high/C low/D' "$work/out" ||
    fail "$(cat "$work/out")"
echo PASS
