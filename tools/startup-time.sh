#!/usr/bin/env bash
# Times korv from process start to its main window shown, on the offscreen
# platform, and prints each run and the median in milliseconds.
#   tools/startup-time.sh [build folder] [runs]
# Runs in a private home, registry and data folder; nothing of the user's is read
# or written. The first run starts without stored settings, the others with
# the settings the runs before them stored.
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
build="${1:-$here/../build}"
runs="${2:-7}"
korv="$build/core/korv"
setup="$build/tools/korv-setup"
[ -x "$korv" ] && [ -x "$setup" ] || { echo "build korv and korv-setup in $build first" >&2; exit 1; }

tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
export HOME="$tmp/home" KORV_REGISTRY_DIR="$tmp/registry" XDG_DATA_HOME="$tmp/data" \
       XDG_CONFIG_HOME="$tmp/config" XDG_CACHE_HOME="$tmp/cache" XDG_RUNTIME_DIR="$tmp/runtime"
mkdir -p "$HOME" "$KORV_REGISTRY_DIR" "$XDG_DATA_HOME" "$XDG_CONFIG_HOME" "$XDG_CACHE_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
"$setup" >/dev/null

times=()
for ((i = 1; i <= runs; i++)); do
  start=$(date +%s%3N)
  output=$(QT_QPA_PLATFORM=offscreen KORV_EXIT_WHEN_SHOWN=1 "$korv" 2>&1) || { echo "$output" >&2; exit 1; }
  shown=$(sed -n 's/^korv: main window shown \([0-9]*\)$/\1/p' <<<"$output")
  [ -n "$shown" ] || { echo "no start-up marker in korv's output" >&2; echo "$output" >&2; exit 1; }
  times+=($((shown - start)))
  echo "run $i: $((shown - start)) ms"
done
median=$(printf '%s\n' "${times[@]}" | sort -n | awk '{ a[NR] = $1 } END { print (NR % 2) ? a[(NR + 1) / 2] : int((a[NR / 2] + a[NR / 2 + 1]) / 2) }')
echo "median of $runs runs: $median ms to the main window"
