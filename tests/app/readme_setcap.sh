#!/bin/bash
# The setcap commands of the README and of the installed home page, run as they are written on
# copies of the programs: each block of them must leave the probe helper with exactly
# cap_net_raw=p and the two programs with no capability at all.
# Usage: readme_setcap.sh SOURCE_DIR LUMVEX LUMVEX_SCAN LUMVEX_PROBE (as root: setcap needs
# CAP_SETFCAP)
set -u
source_dir=$1 lumvex=$2 scan=$3 probe=$4
. "$(dirname "$0")/../processes.sh"
fail=0

# One line per block: the README's fenced blocks, the page's <code> elements; blocks joined
# with ';'. sudo is left out, as root runs this.
blocks=$(awk '/^```/ { if (inside && block != "") print block; inside = !inside; block = ""; next }
    inside && /setcap / { sub(/^sudo /, ""); sub(/ *#.*$/, ""); block = block (block == "" ? "" : "; ") $0 }' \
    "$source_dir/README.md"
    grep -o '<code>sudo setcap[^<]*</code>' "$source_dir/docs/index.html" |
        sed -e 's#^<code>sudo ##' -e 's#</code>$##')
[ "$(grep -c . <<<"$blocks")" -ge 3 ] || { echo "FAIL: fewer than three setcap blocks: $blocks"; exit 1; }

n=0
while IFS= read -r block; do
    n=$((n + 1))
    bin=$work/$n/bin
    mkdir -p "$bin"
    cp "$lumvex" "$bin/lumvex"
    cp "$scan" "$bin/lumvex-scan"
    cp "$probe" "$bin/lumvex-probe"
    # Every path of a program becomes its copy; "$(command -v ...)" finds the copy first.
    command=$(sed -E "s#[^ \"]*/(lumvex(-scan|-probe)?)([ \"]|\$)#$bin/\1\3#g" <<<"$block")
    if ! out=$(PATH=$bin:$PATH bash -c "$command" 2>&1); then
        echo "FAIL: '$block' failed: ${out%%$'\n'*}"
        fail=1
    fi
    for program in lumvex lumvex-scan lumvex-probe; do
        want=
        [ "$program" = lumvex-probe ] && want="$bin/$program cap_net_raw=p"
        got=$(getcap "$bin/$program")
        [ "$got" = "$want" ] ||
            { echo "FAIL: after '$block', $program has '${got#"$bin/$program"}'"; fail=1; }
    done
done <<<"$blocks"
[ "$fail" = 0 ] && echo "PASS: $n setcap blocks grant cap_net_raw=p to the probe helper alone"
exit "$fail"
