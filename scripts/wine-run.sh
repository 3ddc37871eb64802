#!/usr/bin/env bash
# Runs one Windows program under wine for ctest: wine-run.sh PROGRAM ARGS...
# WINEPREFIX defaults to wine-prefix beside the program's build directory
# (the build's own prefix, never the user's).
#
# Wine's background processes inherit whatever its first caller holds open,
# so the prefix is booted and the server started once, with stdio on
# /dev/null and under a lock; otherwise ctest waits for pipes that never
# close. The program's own output goes through files for the same reason.
set -uo pipefail
program=$1
shift
if [[ -z "${WINEPREFIX:-}" ]]; then
  dir=$(cd "$(dirname "$program")" && pwd)
  while [[ "$dir" != / && ! -f "$dir/CMakeCache.txt" ]]; do dir=$(dirname "$dir"); done
  [[ "$dir" == / ]] && dir=$(cd "$(dirname "$program")" && pwd)
  export WINEPREFIX="$dir/wine-prefix"
fi
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" 
unset DISPLAY WAYLAND_DISPLAY

flock -o "$WINEPREFIX.lock" bash -c '
  if [[ ! -f "$WINEPREFIX/system.reg" ]]; then wineboot -i </dev/null >/dev/null 2>&1; fi
  wineserver -p60 </dev/null >/dev/null 2>&1
' || true

out=$(mktemp)
err=$(mktemp)
trap 'rm -f "$out" "$err"' EXIT
wine "$program" "$@" </dev/null >"$out" 2>"$err" 9>&-
rc=$?
cat "$out"
cat "$err" >&2
# A program that ended before writing a line leaves nothing else to go on.
if [[ $rc -ne 0 && ! -s "$out" && ! -s "$err" ]]; then
  printf 'wine-run: %s ended with code %d (0x%08x) and wrote nothing\n' "$program" "$rc" "$rc" >&2
fi
exit "$rc"
