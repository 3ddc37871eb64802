#!/usr/bin/env bash
# Builds what is needed, starts the stand-in service and opens the Quorble
# window. Without a display, it serves the client to a browser instead.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh

export QUORBLE_STANDIN_PORT=${QUORBLE_STANDIN_PORT:-8787}
port=$QUORBLE_STANDIN_PORT
# exec, so that $! is the service itself and the trap below stops it.
(cd tools/stand-in-service && exec node --import tsx src/main.ts --client ../../spa/dist) &
service=$!
trap 'kill $service 2>/dev/null || true' EXIT

# The stand-in's seeded accounts (tools/stand-in-service/src/store.ts): nothing else says how to sign in.
cat <<'ACCOUNTS'
Sign in to the stand-in service with a demo account, password "quorble-demo":
  ada@quorble.test    Ada Lovelace: chats, assistants and notifications
  tess@quorble.test   Tess Tester: shares chats with Ada (sign in as her in a browser to talk to Ada)
ACCOUNTS

if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" ]]; then
  echo "No display found: the desktop window cannot open here."
  echo "The web client (without the desktop features) is served at http://127.0.0.1:$port/ — open it in a browser."
  echo "Press Ctrl+C to stop."
  wait "$service"
else
  build/quorble-desktop
fi
