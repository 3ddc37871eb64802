#!/usr/bin/env bash
# Builds the desktop library for Windows (mingw-w64) in build-win and runs
# its tests under wine, with a wine prefix inside build-win.
set -euo pipefail
cd "$(dirname "$0")/.."

# The cross compiler and wine are among the test packages.
scripts/setup.sh --tests

build=build-win
cmake -S . -B "$build" -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-posix.toolchain.cmake \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j2

export WINEPREFIX="$PWD/$build/wine-prefix"
status=0
ctest --test-dir "$build" --output-on-failure -j2 --timeout 120 || status=$?
# The server was started for these tests only.
WINEDEBUG=-all wineserver -k 2>/dev/null || true
exit "$status"
