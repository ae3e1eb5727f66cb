#!/bin/bash
# parlochat's peak memory while a chat server floods it, measured by hand:
#   bench/chat-flood.sh <build folder> [<parlochat>] [-- <chat-flood options>]
# (configure with -DKORV_BUILD_BENCHMARKS=ON and build chat-flood and
# parlochat). parlochat runs offscreen in a fresh home for the flood's time
# and five seconds more under /usr/bin/time -v; the script prints its peak
# resident memory.
set -euo pipefail
build=$(realpath "${1:?build folder}")
shift
parlochat="$build/core/parlochat"
if [[ $# -gt 0 && $1 != -- ]]; then
  parlochat=$(realpath "$1")
  shift
fi
[[ ${1:-} == -- ]] && shift
seconds=40
args=("$@")
for ((i = 0; i < ${#args[@]}; i++)); do
  [[ ${args[i]} == --seconds ]] && seconds=${args[i + 1]}
done

home=$(mktemp -d)
trap 'kill $flood 2>/dev/null || true; rm -rf "$home"' EXIT
export HOME=$home XDG_CONFIG_HOME=$home/.config XDG_DATA_HOME=$home/.local/share \
  XDG_CACHE_HOME=$home/.cache XDG_RUNTIME_DIR=$home/run KORV_REGISTRY_DIR=$home/registry \
  QT_QPA_PLATFORM=offscreen
mkdir -m 700 -p "$XDG_RUNTIME_DIR"

"$build/bench/chat-flood" "$@" >"$home/flood.log" 2>&1 &
flood=$!
for _ in $(seq 100); do
  grep -q "waiting for Pat" "$home/flood.log" && break
  sleep 0.1
done
/usr/bin/time -v "$parlochat" >/dev/null 2>"$home/time.log" &
timer=$!
sleep $((seconds + 5))
pkill -TERM -P $timer || true
wait $timer || true
cat "$home/flood.log"
grep -E "Maximum resident set size|Elapsed" "$home/time.log"
