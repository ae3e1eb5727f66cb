#!/bin/bash
# parlochat's peak memory and longest stall while a chat server floods it,
# measured by hand (configure with -DKORV_BUILD_BENCHMARKS=ON and build
# chat-flood, event-loop-probe and parlochat):
#   bench/chat-flood.sh <build folder> [<parlochat>] [-- <chat-flood options>]
#   bench/chat-flood.sh <build folder> [<parlochat>] --table [<seconds>]
# The first runs one flood (bench/ChatFlood.cpp lists its options); the
# second runs every flood shape for <seconds> (30 by default) and prints a
# table. parlochat runs offscreen in a fresh home for the flood's time and
# five seconds more, under /usr/bin/time -v for its peak resident memory and
# with the event-loop probe, which times the longest stretch its event loop
# did not turn (counted from the start of the flood).
set -euo pipefail
build=$(realpath "${1:?build folder}")
shift
parlochat="$build/core/parlochat"
if [[ $# -gt 0 && $1 != -- && $1 != --table ]]; then
  parlochat=$(realpath "$1")
  shift
fi
probe="$build/bench/libevent-loop-probe.so"

# Runs one flood; prints "<peak KiB> <longest stall ms> <how it ended>".
flood() {
  local seconds=40 args=("$@") i
  for ((i = 0; i < ${#args[@]}; i++)); do
    [[ ${args[i]} == --seconds ]] && seconds=${args[i + 1]}
  done
  local home
  home=$(mktemp -d)
  (
    export HOME=$home XDG_CONFIG_HOME=$home/.config XDG_DATA_HOME=$home/.local/share \
      XDG_CACHE_HOME=$home/.cache XDG_RUNTIME_DIR=$home/run KORV_REGISTRY_DIR=$home/registry \
      QT_QPA_PLATFORM=offscreen
    mkdir -m 700 -p "$XDG_RUNTIME_DIR"
    "$build/bench/chat-flood" "$@" >"$home/flood.log" 2>&1 &
    local server=$!
    trap 'kill $server 2>/dev/null || true' EXIT
    for _ in $(seq 100); do
      grep -q "waiting for Pat" "$home/flood.log" && break
      sleep 0.1
    done
    EVENT_LOOP_PROBE_FILE=$home/stall LD_PRELOAD=$probe /usr/bin/time -v "$parlochat" >/dev/null 2>"$home/time.log" &
    local timer=$! client=""
    for _ in $(seq 300); do
      client=${client:-$(pgrep -P $timer || true)}
      grep -q "flood starts" "$home/flood.log" && break
      sleep 0.1
    done
    [[ -n $client ]] && kill -USR1 "$client" 2>/dev/null || true
    local started=$SECONDS ended=""
    while ((SECONDS - started < seconds + 5)); do
      if ! kill -0 "$client" 2>/dev/null; then
        ended="ended after $((SECONDS - started)) s"
        break
      fi
      sleep 1
    done
    local stall
    stall=$(cat "$home/stall" 2>/dev/null || echo "?")
    pkill -TERM -P $timer || true
    wait $timer || true
    if [[ -n $ended ]]; then
      local signal
      signal=$(grep -o "terminated by signal [0-9]*" "$home/time.log" || true)
      ended="${signal:+crashed (${signal#terminated by }) }$ended"
    fi
    local peak
    peak=$(grep "Maximum resident set size" "$home/time.log" | grep -o "[0-9]*$")
    echo "$peak $stall ${ended:-ran to the end}"
    cat "$home/flood.log" >&2
  )
  rm -rf "$home"
}

if [[ ${1:-} == --table ]]; then
  seconds=${2:-30}
  polls=$((seconds / 2))
  # name | chat-flood options (200 events per poll of 2 s, as the attacks sent them)
  shapes=(
    "one huge message (15 MiB)|--shape huge --length 15728640"
    "64 KiB messages, 200 a poll|--shape messages --length 65536 --messages $((polls * 200))"
    "many senders, 200 new a poll|--shape senders --messages $((polls * 200))"
    "huge sender name (8 MiB)|--shape name --length 8388608"
    "compressed bombs (16 MB), 5 a poll|--shape bombs --length 16000000 --messages $((polls * 5))"
    "shutdown notices, 200 a poll|--shape shutdown --messages $((polls * 200))"
    "long shutdown reason (15 MiB)|--shape reason --length 15728640"
  )
  echo "parlochat: $parlochat, ${seconds} s of flood each"
  echo "| flood shape | peak memory | longest stall | end |"
  echo "|---|---|---|---|"
  for shape in "${shapes[@]}"; do
    read -r peak stall ended < <(flood ${shape#*|} --seconds "$seconds" 2>/dev/null)
    printf '| %s | %d MB | %s ms | %s |\n' "${shape%%|*}" $((peak / 1024)) "$stall" "$ended"
  done
  exit 0
fi

[[ ${1:-} == -- ]] && shift
read -r peak stall ended < <(flood "$@")
echo "peak resident memory: $((peak / 1024)) MB"
echo "longest stall of the event loop: $stall ms"
echo "parlochat: $ended"
