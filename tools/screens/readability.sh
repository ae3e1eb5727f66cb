#!/usr/bin/env bash
# Takes every screen of the screen programs in each named skin (every skin
# when none is named) and lists each place of text below 4.5 : 1 and each
# picture, control edge, frame, editable cell and mark below 3 : 1 against
# the ground it is drawn on, measured from the
# drawn pixels. Exits 1 when it lists any (or a screen case failed).
#
#   tools/screens/readability.sh <build folder> [skin ...]
#   tools/screens/readability.sh build Office2007Black DarkSide
#
# READABILITY_DIR keeps the screens (default: a new temporary folder),
# READABILITY_JOBS skins are taken at once (default 3), READABILITY_SIZE is
# the screen size (default 1280x800), READABILITY_DISPLAY the first X display
# number its Xvfb servers may take (default: xvfb-run's, 99).
# docs/screenshots.md says more.
set -euo pipefail

if [ $# -lt 1 ]; then
  echo "usage: $0 <build folder> [skin ...]" >&2
  exit 2
fi
here="$(cd "$(dirname "$0")" && pwd)"
build="$(cd "$1" && pwd)"
shift
measure="$build/tools/screens/korv-readability"
if [ ! -x "$measure" ]; then
  echo "$0: $measure is missing: build korv-readability and the screen programs first" >&2
  exit 2
fi
skins=("$@")
if [ ${#skins[@]} -eq 0 ]; then
  mapfile -t skins < <(QT_QPA_PLATFORM=offscreen "$measure" --skins)
fi
known="$(QT_QPA_PLATFORM=offscreen "$measure" --skins)"
for skin in "${skins[@]}"; do
  if ! grep -qixF -- "$skin" <<<"$known"; then
    echo "$0: no skin is named $skin; the skins are:" $known >&2
    exit 2
  fi
done
folder="${READABILITY_DIR:-$(mktemp -d -t readability.XXXXXX)}"
mkdir -p "$folder"
folder="$(cd "$folder" && pwd)"
jobs="${READABILITY_JOBS:-3}"
size="${READABILITY_SIZE:-1280x800}"

# Each skin under an Xvfb of its own; the starts are spread a little so
# that xvfb-run -a finds each its own display.
# Each run leaves its exit status in a file: the shell may have reaped a
# run that ended while it counted the others, and no longer wait for it.
for skin in "${skins[@]}"; do
  while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do
    sleep 1
  done
  rm -rf "${folder:?}/$skin" "$folder/$skin.status"
  (
    rc=0
    KORV_SCREENS_DISPLAY="${READABILITY_DISPLAY:-}" KORV_SCREEN_SKIN="$skin" "$here/take-screens.sh" "$build" "$folder/$skin" "$size" >"$folder/$skin.log" 2>&1 || rc=$?
    echo "$rc" >"$folder/$skin.status"
  ) &
  sleep 2
done
wait

status=0
for skin in "${skins[@]}"; do
  if [ "$(cat "$folder/$skin.status" 2>/dev/null)" != 0 ]; then
    echo "$skin: some screens failed to be taken (see $folder/$skin.log)"
    status=1
  fi
done
for skin in "${skins[@]}"; do
  echo "== $skin"
  set +e
  QT_QPA_PLATFORM=offscreen "$measure" "$folder/$skin" 2>&1 | sed "s|$folder/||"
  rc=${PIPESTATUS[0]}
  set -e
  [ "$rc" -ne 0 ] && status=1
done
echo "screens in $folder"
exit $status
