#!/usr/bin/env bash
# Every test: unit tests offscreen, then the lab and end-to-end tests (these need root, since
# they build network namespaces; they never touch the machine's own network).
set -euo pipefail
cd "$(dirname "$0")/.."
[ -d build ] || tools/setup.sh
cmake --build build -j"$(nproc)"
if [ "$(id -u)" -ne 0 ]; then
  echo "test: the lab tests need root (network namespaces); run: sudo $0" >&2
  exit 1
fi
cd build
ctest --output-on-failure -j"$(nproc)" -L unit
ctest --output-on-failure -LE unit
