#!/usr/bin/env bash
# What the supervisor adds to bringing up a local model server: from
# llm_start to GET /health answering 200, against starting the same server
# directly with the same arguments; prints the medians and their ratio.
#   bench/supervisor_bench.sh [--runs N] [--model FILE] [--sidecar-dir DIR]
# Environment: QUORBLE_SUPERVISOR_BENCH_BIN (a supervisor_bench already built,
# as bench/run.sh passes the one of build/ with --sidecar-dir build; otherwise
# a Release build of its own is made in QUORBLE_SUPERVISOR_BENCH_BUILD),
# QUORBLE_BENCH_SUMMARY (bench/summary.mjs).
# The server is the llama-server the build places beside the executable
# (llama.cpp's own when the build found one, otherwise the development
# server); the model defaults to the small one in tests/fixtures/models.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

runs=5
model=$root/tests/fixtures/models/stories260K.gguf
build_dir=${QUORBLE_SUPERVISOR_BENCH_BUILD:-/tmp/quorble-supervisor-bench-build}
sidecar_dir=$build_dir
while (($#)); do
  case $1 in
    --runs) runs=$2; shift 2 ;;
    --model) model=$2; shift 2 ;;
    --sidecar-dir) sidecar_dir=$(realpath "$2"); shift 2 ;;
    *) echo "usage: $0 [--runs N] [--model FILE] [--sidecar-dir DIR]" >&2; exit 2 ;;
  esac
done
[[ -f $model ]] || { echo "no model file at $model (pass --model FILE)" >&2; exit 1; }

bin=${QUORBLE_SUPERVISOR_BENCH_BIN:-}
if [[ -z $bin ]]; then
  scripts/setup.sh >/dev/null
  mkdir -p "$build_dir"
  if ! { cmake -S . -B "$build_dir" -DCMAKE_BUILD_TYPE=Release -DQUORBLE_BUILD_SHELL=OFF -DQUORBLE_BUILD_TESTS=OFF \
    -DCMAKE_PROJECT_INCLUDE="$root/bench/supervisor.cmake" &&
    cmake --build "$build_dir" --target supervisor_bench llama_server -j"$(nproc)"; } >"$build_dir/bench-build.log" 2>&1; then
    cat "$build_dir/bench-build.log" >&2
    exit 1
  fi
  bin=$build_dir/bench/supervisor_bench
fi

echo "server: $sidecar_dir/llama-server, model: $model"
out=$("$bin" --sidecar-dir "$sidecar_dir" --model "$(realpath "$model")" --runs "$runs")
echo "$out"
if [[ -n ${QUORBLE_BENCH_SUMMARY:-} ]]; then
  # "median of N runs to /health 200: llm_start X ms, direct start Y ms, ratio Z"
  read -r ours reference < <(echo "$out" | sed -n 's/.*llm_start \([0-9.]*\) ms, direct start \([0-9.]*\) ms.*/\1 \2/p')
  printf '{"figure":"local model server start, llm_start vs direct","ours":%s,"reference":%s,"unit":"ms","goal":null}\n' \
    "$ours" "$reference" >>"$QUORBLE_BENCH_SUMMARY"
fi
