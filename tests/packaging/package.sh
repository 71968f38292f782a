#!/bin/bash
# Builds the Debian package as the README says, in a build folder of its own with only what the
# package needs, and checks what it holds: the files and their places, the control fields, the
# postinst (a setcap that fails does not fail the installation), the copyright file against
# LICENSE, the changelog, the manuals (rendered, every option of --help in them), the AppStream
# entry, the desktop entry and the shells' completions, and lintian's verdict on all of it. Then a
# build configured for another prefix is refused.
# The build the tests run on (TESTED_BUILD) serves where it is configured for the package's
# prefix and lists what it compiled; otherwise the package has a build of its own in BUILD_DIR.
# Usage: package.sh SOURCE_DIR BUILD_DIR VERSION [TESTED_BUILD]
set -u
source_dir=$1 build=$2 version=$3 tested=${4:-}
here=$(dirname "$(readlink -f "$0")")
. "$here/../processes.sh"
fail=0
problem() { echo "FAIL: $*"; fail=1; }
quietly() { # runs a command, showing its output only when it fails
    "$@" >"$work/log" 2>&1 || { cat "$work/log"; echo "FAIL: $*"; exit 1; }
}

if [ -n "$tested" ] && grep -qx 'CMAKE_INSTALL_PREFIX:PATH=/usr' "$tested/CMakeCache.txt" &&
    [ -f "$tested/compile_commands.json" ]; then
    build=$tested
else
    quietly cmake -S "$source_dir" -B "$build" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF \
        -DCMAKE_INSTALL_PREFIX=/usr -DCMAKE_EXPORT_COMPILE_COMMANDS=ON
    quietly cmake --build "$build" -j"$(nproc)"
fi
rm -f "$build"/lumvex_*.deb
(cd "$build" && quietly cpack -G DEB)
deb=$build/lumvex_${version}_$(dpkg --print-architecture).deb
[ -f "$deb" ] || { echo "FAIL: no $deb: $(ls "$build")"; exit 1; }
data=$work/data control=$work/control
dpkg-deb -x "$deb" "$data" && dpkg-deb -e "$deb" "$control" || { echo "FAIL: cannot unpack"; exit 1; }

# Every file, and nothing outside /usr.
want="usr/bin/lumvex
usr/bin/lumvex-scan
usr/lib/systemd/system/lumvex-watch@.service
usr/libexec/lumvex/lumvex-probe
usr/share/applications/lumvex.desktop
usr/share/bash-completion/completions/lumvex-scan
usr/share/doc-base/lumvex
usr/share/doc/lumvex/changelog.gz
usr/share/doc/lumvex/copyright
usr/share/doc/lumvex/index.html
usr/share/doc/lumvex/screenshot.png
usr/share/fish/vendor_completions.d/lumvex-scan.fish
usr/share/icons/hicolor/16x16/apps/lumvex.png
usr/share/icons/hicolor/32x32/apps/lumvex.png
usr/share/icons/hicolor/48x48/apps/lumvex.png
usr/share/icons/hicolor/scalable/apps/lumvex.svg
usr/share/man/man1/lumvex-scan.1.gz
usr/share/man/man1/lumvex.1.gz
usr/share/metainfo/io.lumvex.lumvex.metainfo.xml
usr/share/zsh/vendor-completions/_lumvex-scan"
got=$(cd "$data" && find . ! -type d | sed 's#^\./##' | LC_ALL=C sort)
[ "$got" = "$want" ] || problem "the files differ from the expected ones:
$(diff <(echo "$want") <(echo "$got"))"

field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = lumvex ] || problem "Package: $(field Package)"
[ "$(field Version)" = "$version" ] || problem "Version: $(field Version), expected $version"
[ "$(field Architecture)" = "$(dpkg --print-architecture)" ] || problem "Architecture: $(field Architecture)"
[ "$(field Section)" = net ] || problem "Section: $(field Section)"
[ -n "$(field Maintainer)" ] && [ -n "$(field Description)" ] || problem "no Maintainer or Description"
lists() { # field package: whether the field's list names the package
    tr ',' '\n' <<<"$(field "$1")" | sed 's/^ *//; s/ .*//' | grep -qx "$2"
}
# dpkg-shlibdeps names the package of each library the programs link.
for package in libc6 libstdc++6 libqt6core6 libqt6gui6 libqt6widgets6 libqt6network6 \
    libsqlite3-0 libcap2 libexpat1; do
    lists Depends "$package" || problem "Depends lacks $package: $(field Depends)"
done
for package in ieee-data xdg-utils qt6-wayland; do
    lists Recommends "$package" || problem "Recommends lacks $package: $(field Recommends)"
done

# The programs: stripped, runnable, of this version, and the home page in the /usr prefix.
file "$data/usr/libexec/lumvex/lumvex-probe" | grep -q ", stripped" ||
    problem "the probe helper is missing or not stripped"
for program in lumvex lumvex-scan; do
    binary=$data/usr/bin/$program
    file "$binary" | grep -q ", stripped" || problem "$program is not stripped"
    [ "$(unshare --net "$binary" --version)" = "$program $version" ] ||
        problem "$program --version: $(unshare --net "$binary" --version 2>&1)"
done
# The compiler may split the link's text in the binary: what it was compiled from is checked.
grep -o 'LUMVEX_HOME_PAGE=[^ ]*' "$build/compile_commands.json" |
    grep -qF 'file:///usr/share/doc/lumvex/index.html' ||
    problem "the header's link is not in /usr/share/doc/lumvex"

# postinst: executable, and it grants the probe helper alone the capability, or says why not and
# goes on.
postinst=$control/postinst
[ "$(stat -c %a "$postinst")" = 755 ] || problem "postinst mode $(stat -c %a "$postinst")"
mkdir "$work/stubs"
printf '#!/bin/sh\nexit 1\n' >"$work/stubs/dpkg-statoverride"
for outcome in 0 1; do
    printf '#!/bin/sh\necho "$*" >>"%s"\nexit %s\n' "$work/setcap.$outcome" "$outcome" \
        >"$work/stubs/setcap"
    chmod +x "$work/stubs/"*
    PATH=$work/stubs:$PATH "$postinst" configure 2>"$work/postinst.err" ||
        problem "postinst exits $? when setcap exits $outcome"
    [ "$(cat "$work/setcap.$outcome")" = "cap_net_raw+p /usr/libexec/lumvex/lumvex-probe" ] ||
        problem "postinst ran setcap $(cat "$work/setcap.$outcome")"
    said=$(grep -c "could not grant cap_net_raw" "$work/postinst.err")
    [ "$said" = "$outcome" ] || problem "setcap exiting $outcome: postinst said $(cat "$work/postinst.err")"
done

# copyright: Debian's machine-readable format, carrying LICENSE's text.
copyright=$data/usr/share/doc/lumvex/copyright
head -1 "$copyright" | grep -qx "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/" ||
    problem "copyright: no Format line"
grep -qx "Copyright: .*The Lumvex developers" "$copyright" || problem "copyright: no Copyright line"
[ "$(sed -n '/^ Permission/,$p' "$copyright" | sed 's/^ //; s/^\.$//')" = \
    "$(sed -n '/^Permission/,$p' "$source_dir/LICENSE")" ] || problem "copyright: not LICENSE's text"

# The manuals render without a warning and name every option of --help.
for program in lumvex lumvex-scan; do
    page=$data/usr/share/man/man1/$program.1.gz
    text=$(MANWIDTH=80 man --warnings -l "$page" 2>"$work/man.err")
    [ ! -s "$work/man.err" ] || problem "man $program: $(cat "$work/man.err")"
    grep -q "^NAME" <<<"$text" || problem "man $program: nothing rendered"
    for option in $(unshare --net "$data/usr/bin/$program" --help | grep -o -- '--[a-z-]*' | sort -u); do
        grep -qF -- "$option" <<<"$text" || problem "man $program lacks $option"
    done
done

# The changelog: Debian's format, of this version.
changelog=$(zcat "$data/usr/share/doc/lumvex/changelog.gz")
head -1 <<<"$changelog" | grep -qxF "lumvex ($version) unstable; urgency=medium" ||
    problem "changelog: $(head -1 <<<"$changelog")"

# Without a public page the entry names no address, so the full validation, which fetches
# what it names, has nothing to fetch; a build configured with a page names it (checked below).
metainfo=$data/usr/share/metainfo/io.lumvex.lumvex.metainfo.xml
result=$(appstreamcli validate --pedantic "$metainfo" 2>&1) || problem "AppStream: $result"
! grep -q "^[EWIP]:" <<<"$result" || problem "AppStream: $result"
grep -qF "<release version=\"$version\"" "$metainfo" || problem "AppStream: no release $version"
desktop-file-validate "$data/usr/share/applications/lumvex.desktop" || problem "desktop entry"
grep -q "^Keywords=" "$data/usr/share/applications/lumvex.desktop" || problem "desktop entry: no Keywords"
"$here/completion.sh" "$data/usr/share/bash-completion/completions/lumvex-scan" >/dev/null ||
    problem "the installed completion: $("$here/completion.sh" "$data/usr/share/bash-completion/completions/lumvex-scan")"
"$here/shell_completions.sh" "$data/usr/share/zsh/vendor-completions/_lumvex-scan" \
    "$data/usr/share/fish/vendor_completions.d/lumvex-scan.fish" >"$work/shells" ||
    problem "the installed zsh and fish completions: $(cat "$work/shells")"

# Every tag lintian knows, the informational and pedantic ones too. Root is warned against.
lintian --pedantic --display-info "$deb" >"$work/lintian" 2>&1 || problem "lintian exits $?"
grep -v "^running with root privileges is not recommended!$" "$work/lintian" >"$work/lintian.tags"
[ ! -s "$work/lintian.tags" ] || problem "lintian: $(cat "$work/lintian.tags")"

# A build for another prefix is refused before anything is built. It is configured with a
# public page, which its AppStream entry then names, valid offline.
cmake -S "$source_dir" -B "$work/other-prefix" -DBUILD_TESTING=OFF \
    -DLUMVEX_PROJECT_URL=https://lumvex.example.org \
    -DCMAKE_INSTALL_PREFIX=/usr/local >/dev/null || problem "cannot configure /usr/local"
paged=$work/other-prefix/packaging/io.lumvex.lumvex.metainfo.xml
result=$(appstreamcli validate --pedantic --no-net "$paged" 2>&1) || problem "AppStream with a page: $result"
! grep -q "^[EWIP]:" <<<"$result" || problem "AppStream with a page: $result"
grep -qF "<image>https://lumvex.example.org/screenshot.png</image>" "$paged" ||
    problem "AppStream with a page: no screenshot at it"
(cd "$work/other-prefix" && cpack -G DEB >"$work/other.log" 2>&1) && problem "cpack packaged /usr/local"
grep -q "CMAKE_INSTALL_PREFIX=/usr" "$work/other.log" || problem "the refusal: $(cat "$work/other.log")"
! ls "$work/other-prefix"/*.deb >/dev/null 2>&1 || problem "a package of /usr/local was made"

[ "$fail" = 0 ] && echo "PASS: $(basename "$deb")"
exit "$fail"
