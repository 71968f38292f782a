#!/usr/bin/env bash
# Installs the build into a scratch prefix and checks what the desktop needs: both programs in
# bin/, the probe helper in libexec/lumvex/, a valid desktop entry, the program icon in the hicolor theme and the local home page.
set -euo pipefail
build=$1
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null

fail() { echo "install: $*" >&2; exit 1; }
for program in lumvex lumvex-scan; do
    [ -x "$prefix/bin/$program" ] || fail "bin/$program missing"
done
# The probe helper, which the programs look for in ../libexec/lumvex from their folder.
[ -x "$prefix/libexec/lumvex/lumvex-probe" ] || fail "libexec/lumvex/lumvex-probe missing"
[ ! -e "$prefix/bin/lumvex-probe" ] || fail "the probe helper is in bin/, on the user's PATH"
entry=$prefix/share/applications/lumvex.desktop
[ -f "$entry" ] || fail "desktop entry missing"
desktop-file-validate "$entry" || fail "desktop entry not valid"
for key in 'Name=Lumvex' 'Comment=' 'Comment\[ko\]=' 'Icon=lumvex' 'Exec=lumvex' 'Categories=Network;'; do
    grep -q "^$key" "$entry" || fail "desktop entry lacks $key"
done
for size in 16 32 48; do
    icon=$prefix/share/icons/hicolor/${size}x${size}/apps/lumvex.png
    [ -f "$icon" ] || fail "icon $size missing"
    # PNG header: width and height are the big-endian words at bytes 16 and 20.
    [ "$(od -An -tu1 -j16 -N8 "$icon" | tr -s ' ' | sed 's/^ //')" = "0 0 0 $size 0 0 0 $size" ] ||
        fail "icon $size is not $size x $size"
done
[ -f "$prefix/share/icons/hicolor/scalable/apps/lumvex.svg" ] || fail "scalable icon missing"
grep -q '<svg' "$prefix/share/icons/hicolor/scalable/apps/lumvex.svg" || fail "scalable icon is no SVG"
[ -f "$prefix/share/doc/lumvex/index.html" ] || fail "home page missing"
[ -f "$prefix/share/doc/lumvex/screenshot.png" ] || fail "the home page's picture missing"
echo "install: ok"
