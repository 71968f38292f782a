#!/bin/bash
# Every text the sources give tr() has a finished English translation: lupdate gathers the texts
# of the sources into a copy of the translation, where any new or changed one is unfinished.
# Usage: translations_complete.sh LUPDATE SOURCE_DIR TS_FILE SOURCE...
set -u
lupdate=$1 source_dir=$2 ts=$3
shift 3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$ts" "$work/copy.ts"
"$lupdate" -silent -I "$source_dir" -no-obsolete -locations none -source-language ko \
    -target-language en "$@" -ts "$work/copy.ts" || { echo "FAIL: lupdate failed"; exit 1; }
if grep -q 'type="unfinished"' "$work/copy.ts"; then
    echo "FAIL: texts without an English translation (run the update_translations target):"
    grep -B2 'type="unfinished"' "$work/copy.ts" | grep '<source>'
    exit 1
fi
echo PASS
