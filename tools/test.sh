#!/usr/bin/env bash
# Every test: unit tests offscreen, the same under the address and undefined-behaviour
# sanitizers, then the lab and end-to-end tests (these need root, since they build network
# namespaces; they never touch the machine's own network).
set -euo pipefail
cd "$(dirname "$0")/.."
[ -d build ] || tools/setup.sh
jobs=$(nproc)
cmake --build build -j"$jobs"
if [ "$(id -u)" -ne 0 ]; then
  echo "test: the lab tests need root (network namespaces); run: sudo $0" >&2
  exit 1
fi
(cd build && ctest --output-on-failure -j"$jobs" -L unit)

# Threads that free themselves and workers left running at exit: the sanitizers see what a
# plain run cannot. Qt's own allocations live until exit, so leaks are not reported.
cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=Debug \
  -DCMAKE_CXX_FLAGS="-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer" \
  >/dev/null
cmake --build build-sanitize -j"$jobs" --target unit_tests
(cd build-sanitize && ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --output-on-failure -j"$jobs" -L unit)

(cd build && ctest --output-on-failure -LE unit)
