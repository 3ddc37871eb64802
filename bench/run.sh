#!/usr/bin/env bash
# Prints the program's start-up, memory and asset-table figures.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh --tests
scripts/build.sh
cmake --build build --target asset_table_bench >/dev/null
echo "== embedded asset table"
build/bench/asset_table_bench
printf 'executable size: %s bytes (stripped: %s bytes)\n' "$(stat -c %s build/quorble-desktop)" \
  "$(strip -o /tmp/quorble-desktop.stripped build/quorble-desktop && stat -c %s /tmp/quorble-desktop.stripped)"
rm -f /tmp/quorble-desktop.stripped
echo
echo "== start-up and memory under Xvfb"
node bench/startup.mjs --bin build/quorble-desktop "$@"

echo
echo "== model download and verification"
bench/download_bench.sh

echo
echo "== local model server start"
bench/supervisor_bench.sh

if [[ -f spa/dist/.vite/manifest.json || -d spa/dist ]]; then
  echo
  echo "== web client"
  node bench/web-bundle.mjs
  node bench/web-signin.mjs
fi
node bench/local-generation.mjs
node bench/local-chat-first-token.mjs

echo
echo "== answer streams in Chromium"
node bench/send-stream.mjs
node bench/send-chat.mjs

echo
echo "== chat list and chat screen in Chromium"
node bench/web-chats.mjs

echo
echo "== global event stream in Chromium"
node bench/live-events.mjs

echo
echo "== hostile messages in Chromium"
node bench/web-hostile.mjs
