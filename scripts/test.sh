#!/usr/bin/env bash
# Runs every test: the host's core tests, the web client's tests, the
# end-to-end tests of the real program under a virtual display, and every
# benchmark once at a tiny size (figures printed, no timing asserted).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh --tests
scripts/build.sh

echo "== host core tests"
ctest --test-dir build --output-on-failure -j2

echo "== Windows library tests under wine"
scripts/test-windows.sh

echo "== stand-in service tests"
npm --prefix tools/stand-in-service test --silent

echo "== web client tests"
(cd spa && npm test --silent)

echo "== web client in a browser, against the stand-in service"
(cd spa && npm run e2e --silent)

echo "== end-to-end tests"
QUORBLE_DESKTOP_BIN="$PWD/build/quorble-desktop" node --test --test-concurrency=1 tests/e2e/*.test.mjs

echo "== benchmarks, once each at a tiny size"
bench/run.sh --smoke
