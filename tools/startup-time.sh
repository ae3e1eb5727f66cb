#!/usr/bin/env bash
# Times korv from process start to its logged-in main window shown, on the
# offscreen platform, against a floor: a plain Qt main window program that
# prints the same marker (korv-startup-floor); parlochat to its chat window
# likewise. They run in turn; each run and the medians are printed in
# milliseconds, with each program's peak memory, the part of it that is the
# program's own (not the libraries it maps) and its heap in use when its
# window shows (the web engine is not loaded by then: korv's home page comes
# after the window).
#   tools/startup-time.sh [build folder] [runs] [port]
# Runs in a private home, registry and data folder; nothing of the user's is
# read or written. The test services answer on 127.0.0.1:<port> (default: a
# free port) as the content host, and the sample user logs in with its
# stored password, so no dialog waits for a click; the vehicle selectors
# fill from them as in `setup.sh run`. The first run starts without stored
# window settings, the others with what the runs before them stored.
# Goal: korv's median within the floor's median + 400 ms (the start-up's
# pause) + 300 ms, and korv's own memory within twice the floor's peak; the
# script says whether each is met.
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
build="${1:-$here/../build}"
runs="${2:-7}"
free_port() { python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'; }
port="${3:-$(free_port)}"
chat_port="$(free_port)"
korv="$build/core/korv"
parlochat="$build/core/parlochat"
floor="$build/tools/korv-startup-floor"
setup="$build/tools/korv-setup"
services="$build/testsvc/korv-testsvc"
for tool in "$korv" "$parlochat" "$floor" "$setup" "$services"; do
  [ -x "$tool" ] || { echo "build korv, parlochat, korv-startup-floor, korv-setup and korv-testsvc in $build first" >&2; exit 1; }
done

tmp="$(mktemp -d)"
services_pid=
cleanup() {
  [ -n "$services_pid" ] && { kill "$services_pid" 2>/dev/null; wait "$services_pid" 2>/dev/null || true; }
  rm -rf "$tmp"
}
trap cleanup EXIT
export HOME="$tmp/home" KORV_REGISTRY_DIR="$tmp/registry" XDG_DATA_HOME="$tmp/data" \
       XDG_CONFIG_HOME="$tmp/config" XDG_CACHE_HOME="$tmp/cache" XDG_RUNTIME_DIR="$tmp/runtime"
mkdir -p "$HOME" "$KORV_REGISTRY_DIR" "$XDG_DATA_HOME" "$XDG_CONFIG_HOME" "$XDG_CACHE_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"

# The machine hive with the private port as content host, then the sample
# user; "LocalService" makes the first start log it in from the server list.
"$setup" >/dev/null
sed -i -e "s/127\.0\.0\.1:8377/127.0.0.1:$port/" -e "s/127\.0\.0\.1:8099/127.0.0.1:$chat_port/" \
  "$KORV_REGISTRY_DIR/HKEY_LOCAL_MACHINE.reg"
"$setup" --sample-user >/dev/null
printf '\n[HKEY_CURRENT_USER\\Software\\Quellton, Inc.\\KORV]\n"LocalService"=dword:00000001\n' \
  >> "$KORV_REGISTRY_DIR/HKEY_CURRENT_USER.reg"

"$services" --port "$port" --chat-port "$chat_port" >/dev/null 2>&1 &
services_pid=$!
for i in $(seq 1 100); do
  (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null && break
  kill -0 "$services_pid" 2>/dev/null || { echo "the test services did not start on port $port" >&2; exit 1; }
  sleep 0.1
done

# One timed start: sets `ms` to the marker's time minus the start's, `peak`,
# `own` and `heap` to the memory figures (KB) printed with it.
time_start() {
  local start output
  start=$(date +%s%3N)
  output=$(QT_QPA_PLATFORM=offscreen KORV_EXIT_WHEN_SHOWN=1 timeout 60 "$@" 2>&1) || { echo "$output" >&2; return 1; }
  ms=$(sed -n 's/^korv: main window shown \([0-9]*\)$/\1/p' <<<"$output")
  [ -n "$ms" ] || { echo "no start-up marker in the output of $1" >&2; echo "$output" >&2; return 1; }
  ms=$((ms - start))
  read -r peak own heap < <(sed -n \
    's/^korv: memory peak \([0-9-]*\) KB, own \([0-9-]*\) KB, heap \([0-9]*\) KB$/\1 \2 \3/p' <<<"$output")
}
median() { printf '%s\n' "$@" | sort -n | awk '{ a[NR] = $1 } END { print (NR % 2) ? a[(NR + 1) / 2] : int((a[NR / 2] + a[NR / 2 + 1]) / 2) }'; }

declare -A times peaks owns heaps
names=(floor korv parlochat)
for ((i = 1; i <= runs; i++)); do
  line="run $i:"
  for name in "${names[@]}"; do
    time_start "${!name}"
    times[$name]+=" $ms"
    peaks[$name]+=" $peak"
    owns[$name]+=" $own"
    heaps[$name]+=" $heap"
    line+=" $name $ms ms,"
  done
  echo "${line%,}"
done
declare -A medians
echo "median of $runs runs, to the window shown:"
for name in "${names[@]}"; do
  # shellcheck disable=SC2086
  medians[$name]=$(median ${times[$name]})
  # shellcheck disable=SC2086
  printf '  %-9s %5d ms, peak memory %6d KB (own %6d KB), heap in use %6d KB\n' "$name" "${medians[$name]}" \
    "$(median ${peaks[$name]})" "$(median ${owns[$name]})" "$(median ${heaps[$name]})"
done
limit=$((medians[floor] + 400 + 300))
if [ "${medians[korv]}" -le "$limit" ]; then
  echo "goal met: korv within the floor + 700 ms ($limit ms)"
else
  echo "goal MISSED: korv above the floor + 700 ms ($limit ms)"
fi
# Memory: what korv itself holds when its window shows (its own pages: heap
# and stacks, not the libraries it maps) within twice the floor's whole peak.
# shellcheck disable=SC2086
own_korv=$(median ${owns[korv]})
# shellcheck disable=SC2086
floor_peak=$(median ${peaks[floor]})
if [ "$own_korv" -le $((2 * floor_peak)) ]; then
  echo "memory goal met: korv's own $own_korv KB within twice the floor's peak ($((2 * floor_peak)) KB)"
else
  echo "memory goal MISSED: korv's own $own_korv KB above twice the floor's peak ($((2 * floor_peak)) KB)"
fi
