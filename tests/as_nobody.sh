#!/usr/bin/env bash
# Runs CMD as user nobody without any capability, in the caller's environment. nobody must
# reach CMD's file: from a checkout it cannot enter (a clone under /root, a home of mode 0700)
# CMD runs from a copy in the lab's folder, which goes with the lab.
# Usage: as_nobody.sh CMD [ARGS...]
set -eu
drop=(setpriv --reuid=65534 --regid=65534 --clear-groups --inh-caps=-all --bounding-set=-all --)
program=$1
shift
if [[ $program == */* ]] && ! "${drop[@]}" test -x "$program"; then
    copies=${LAB_STATE:?as_nobody.sh: not in a lab, nowhere to copy $program to}/nobody-programs
    mkdir -p "$copies"
    # Renamed into place: a copy another run of this lab executes stays as it is.
    cp "$program" "$copies/.copy-$$"
    mv -f "$copies/.copy-$$" "$copies/${program##*/}"
    program=$copies/${program##*/}
fi
exec "${drop[@]}" "$program" "$@"
