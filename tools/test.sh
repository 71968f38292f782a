#!/usr/bin/env bash
# The tests. Unit tests run offscreen under the address and undefined-behaviour sanitizers (in
# their own build, which has nothing else); they need no root, no network and no display. The lab and end-to-end tests need
# root, since they build network namespaces (they never touch the machine's own network); a
# user with sudo is asked for it for that part only.
#   tools/test.sh          every test
#   tools/test.sh --unit   the unit tests only
#   tools/test.sh --lab    the lab and end-to-end tests only (as root)
set -euo pipefail
cd "$(dirname "$0")/.."
. tools/build_owner.sh
# No byte-code in the tree: the lab part runs as root.
export PYTHONDONTWRITEBYTECODE=1
part=${1:-all}
case "$part" in all | --unit | --lab) ;; *) echo "usage: $0 [--unit | --lab]" >&2; exit 2 ;; esac
[ -d build ] || tools/setup.sh
jobs=$(nproc)
[ "$part" = --unit ] || cmake --build build -j"$jobs"

# Each lab is a LAN of its own and each window test has an X server of its own; they mostly
# wait on the network and the windows, so twice as many as cores run side by side.
lab_tests() { (cd build && ctest --output-on-failure -j"$((2 * jobs))" -LE unit); }

if [ "$part" != --lab ]; then
  # As root, the lab tests wait on the wire while the sanitizer build below compiles (at a lower
  # priority): on two cores that saves most of their time. Their output follows the build's.
  lab_pid=
  if [ "$part" = all ] && [ "$(id -u)" = 0 ]; then
    lab_log=$(mktemp)
    trap 'rm -f "$lab_log"; [ -n "$lab_pid" ] && jobs -rp | grep -qx "$lab_pid" && kill "$lab_pid"; give_back_build_folders' EXIT
    lab_tests >"$lab_log" 2>&1 &
    lab_pid=$!
  fi

  # Workers left running and memory never freed: the sanitizers see what a plain run cannot.
  # The leak check covers our code; what Qt keeps until exit is suppressed
  # (tools/sanitizers/lsan.supp). The thread sanitizer has its own preset (tsan).
  # Held to a warning-free build as the main build is (CI sets LUMVEX_WERROR).
  cmake --preset asan -DLUMVEX_WERROR="${LUMVEX_WERROR:-OFF}" >/dev/null
  nice -n 10 cmake --build --preset asan -j"$jobs"
  ctest --preset asan -j"$jobs"

  if [ -n "$lab_pid" ]; then
    lab_status=0
    wait "$lab_pid" || lab_status=$?
    lab_pid=
    cat "$lab_log"
    exit "$lab_status"
  fi
fi

if [ "$part" = all ] && [ "$(id -u)" != 0 ]; then
  as_root "$0" --lab
elif [ "$part" != --unit ]; then
  if [ "$(id -u)" != 0 ]; then
    echo "test: the lab and end-to-end tests need root (network namespaces)" >&2
    exit 1
  fi
  lab_tests
fi
