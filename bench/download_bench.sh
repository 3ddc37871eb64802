#!/usr/bin/env bash
# Downloads and verifies a 1 GiB file from a loopback server through the
# downloader, and compares the time with `curl -o FILE && sha256sum FILE` and
# with `curl -o FILE` alone, in the same run against the same server.
# Prints figures only. Environment: ROUNDS (3), SIZE (1G, as truncate takes it),
# QUORBLE_DOWNLOAD_BENCH_BIN (a download_bench already built, as bench/run.sh
# passes the one of build/; otherwise a Release build of its own is made in
# QUORBLE_DOWNLOAD_BENCH_BUILD), QUORBLE_BENCH_SUMMARY (bench/summary.mjs).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
rounds=${ROUNDS:-3}
size=${SIZE:-1G}
build=${QUORBLE_DOWNLOAD_BENCH_BUILD:-/tmp/quorble-download-bench-build}

bin=${QUORBLE_DOWNLOAD_BENCH_BIN:-}
if [[ -z $bin ]]; then
  cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DQUORBLE_BUILD_SHELL=OFF -DQUORBLE_BUILD_TESTS=OFF \
    -DCMAKE_PROJECT_INCLUDE="$root/bench/download.cmake" >/dev/null
  cmake --build "$build" --target download_bench -j"$(nproc)" >/dev/null
  bin=$build/bench/download_bench
fi

work=$(mktemp -d /tmp/quorble-download-bench.XXXXXX)
server_pid=
cleanup() {
  if [[ -n $server_pid ]]; then kill "$server_pid" 2>/dev/null || true; wait "$server_pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

# A sparse file: no disk space for the source, and reads of it cost no I/O.
truncate -s "$size" "$work/model.bin"
bytes=$(stat -c %s "$work/model.bin")
digest=$(sha256sum "$work/model.bin" | cut -d' ' -f1)

"$bin" serve "$work/model.bin" >"$work/port" &
server_pid=$!
until [[ -s $work/port ]]; do sleep 0.05; done
url="http://127.0.0.1:$(cat "$work/port")/model.bin"

now() { date +%s.%N; }
calc() { awk "BEGIN { printf \"%.6f\", $1 }"; }
settle() { rm -rf "$work/data" "$work/curl.out"; sync; }

declare -a ours curl_sha curl_only
for ((round = 1; round <= rounds; round++)); do
  settle
  t0=$(now); "$bin" fetch "$url" "$work/data" "$digest" "$bytes" >/dev/null; t1=$(now)
  ours+=("$(calc "$t1 - $t0")")
  settle
  t0=$(now); curl -s -o "$work/curl.out" "$url" && sha256sum "$work/curl.out" >/dev/null; t1=$(now)
  curl_sha+=("$(calc "$t1 - $t0")")
  settle
  t0=$(now); curl -s -o "$work/curl.out" "$url"; t1=$(now)
  curl_only+=("$(calc "$t1 - $t0")")
done
settle

best() { printf '%s\n' "$@" | sort -g | head -1; }
b_ours=$(best "${ours[@]}")
b_sha=$(best "${curl_sha[@]}")
b_curl=$(best "${curl_only[@]}")
mib=$(calc "$bytes / 1048576")

echo "== download of $size from 127.0.0.1, best of $rounds rounds"
printf '%-34s %8.3f s  %8.0f MiB/s   (rounds: %s)\n' "downloader (write + sha256)" "$b_ours" \
  "$(calc "$mib / $b_ours")" "${ours[*]}"
printf '%-34s %8.3f s  %8.0f MiB/s   (rounds: %s)\n' "curl -o && sha256sum" "$b_sha" \
  "$(calc "$mib / $b_sha")" "${curl_sha[*]}"
printf '%-34s %8.3f s  %8.0f MiB/s   (rounds: %s)\n' "curl -o" "$b_curl" \
  "$(calc "$mib / $b_curl")" "${curl_only[*]}"
printf 'time ratio downloader / (curl + sha256sum): %.3f   (goal <= 0.75)\n' "$(calc "$b_ours / $b_sha")"
printf 'time ratio downloader / curl alone:         %.3f   (goal <= 1.15)\n' "$(calc "$b_ours / $b_curl")"
if [[ -n ${QUORBLE_BENCH_SUMMARY:-} ]]; then
  row() { printf '{"figure":"%s","ours":%s,"reference":%s,"unit":"s","goal":["ratio","<=",%s]}\n' "$@" >>"$QUORBLE_BENCH_SUMMARY"; }
  row "download + verify $size vs curl + sha256sum" "$b_ours" "$b_sha" 0.75
  row "download + verify $size vs curl alone" "$b_ours" "$b_curl" 1.15
fi
