#!/usr/bin/env bash
# Takes every screen of the screen programs (tools/screens) at one screen
# size into a folder: starts Xvfb at that size with openbox as the window
# manager and runs each case of each program in a process of its own.
#
#   tools/screens/take-screens.sh <build folder> <picture folder> [<width>x<height>]
#   tools/screens/take-screens.sh build shots/1280x800 1280x800
#
# The size defaults to 1280x800. KORV_SCREENS_DISPLAY is the first X display
# number tried (default: xvfb-run's). A case that fails is named at the end
# and makes the run fail; the pictures of the others are taken all the same.
# Needs the Debian packages xvfb, xauth and openbox.
set -euo pipefail

if [ $# -lt 2 ]; then
  echo "usage: $0 <build folder> <picture folder> [<width>x<height>]" >&2
  exit 2
fi
build="$(cd "$1" && pwd)"
mkdir -p "$2"
folder="$(cd "$2" && pwd)"
size="${3:-1280x800}"
if ! [[ "$size" =~ ^[0-9]+x[0-9]+$ ]]; then
  echo "$0: the size is <width>x<height>, e.g. 1280x800" >&2
  exit 2
fi

programs=()
for program in "$build"/tools/screens/korv-screens-*; do
  [ -f "$program" ] && [ -x "$program" ] && programs+=("$program")
done
if [ ${#programs[@]} -eq 0 ]; then
  echo "$0: no screen programs in $build/tools/screens: build them first" >&2
  exit 2
fi

if [ "${KORV_SCREENS_INSIDE:-}" != 1 ]; then
  # Again, under Xvfb.
  display=()
  [ -n "${KORV_SCREENS_DISPLAY:-}" ] && display=(-n "$KORV_SCREENS_DISPLAY")
  KORV_SCREENS_INSIDE=1 xvfb-run "${display[@]}" -a -s "-screen 0 ${size}x24" "$0" "$build" "$folder" "$size"
  echo "pictures in $folder"
  exit
fi

export KORV_SCREENSHOT_DIR="$folder" QT_QPA_PLATFORM=xcb
openbox >/dev/null 2>&1 &
wm=$!
trap 'kill $wm 2>/dev/null || true' EXIT
sleep 1
failed=()
for program in "${programs[@]}"; do
  suite=""
  while IFS= read -r line; do
    if [[ "$line" =~ ^([A-Za-z0-9_]+)\.$ ]]; then
      suite="${BASH_REMATCH[1]}"
    elif [[ "$line" =~ ^\ \ ([A-Za-z0-9_]+) ]]; then
      name="$suite.${BASH_REMATCH[1]}"
      echo "${program##*/} $name"
      # A case that hangs (a dialog nobody closes) fails; the others go on.
      if ! timeout 600 "$program" --gtest_filter="$name" --gtest_brief=1 >"$folder/$name.log" 2>&1; then
        failed+=("${program##*/} $name (see $name.log)")
      fi
    fi
  done < <("$program" --gtest_list_tests)
done
if [ ${#failed[@]} -gt 0 ]; then
  printf 'failed: %s\n' "${failed[@]}" >&2
  exit 1
fi
