#!/bin/bash
# Every C++ source and header of the project is as clang-format leaves it, with the project's
# .clang-format. Hidden folders and build folders (those with a CMakeCache.txt) are not read.
# Usage: clang_format.sh CLANG_FORMAT SOURCE_DIR
set -u
format=$1 src=$2
cd "$src" || exit 1
mapfile -d '' files < <(find . -mindepth 1 -type d \( -name '.*' -o -exec test -e {}/CMakeCache.txt \; \) \
    -prune -o -type f \( -name '*.cpp' -o -name '*.h' \) -print0 | sort -z)
[ "${#files[@]}" -gt 0 ] || { echo "no C++ file under $src"; exit 1; }
report=$(printf '%s\0' "${files[@]}" |
    xargs -0 "$format" --style=file:"$src/.clang-format" --dry-run -Werror 2>&1)
status=$?
mapfile -t off < <(grep -oE '^[^: ]+\.(cpp|h):[0-9]+' <<<"$report" | cut -d: -f1 | sort -u)
if [ "$status" != 0 ] && [ "${#off[@]}" = 0 ]; then
    echo "$format failed: $report"
    exit 1
fi
if [ "${#off[@]}" -gt 0 ]; then
    echo "${#off[@]} of ${#files[@]} files are not formatted; clang-format -i them:"
    printf '  %s\n' "${off[@]#./}"
    exit 1
fi
echo "${#files[@]} files formatted"
