#!/usr/bin/env bash
# Set-up of the korv suite on Debian 12.
#   bash setup.sh test   install what is missing, build, and run the whole test suite
#   bash setup.sh run    install what is missing, build, and start korv on its embedded default
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
build="${KORV_BUILD_DIR:-$here/build}"

# libmicrohttpd serves the test services: one polling thread for every
# connection, so that slow or idle clients cost a socket, not a thread.
# ICU's spoof checker tells the chat service which names read alike.
# Xvfb and openbox give the screen programs (tools/screens) a display with
# a window manager.
packages=(
  cmake ninja-build g++ pkg-config python3 ccache
  qt6-base-dev qt6-base-dev-tools qt6-charts-dev qt6-svg-dev libqt6opengl6-dev libgl-dev
  libcurl4-openssl-dev libcrypto++-dev libzip-dev zipcmp zipmerge ziptool zlib1g-dev
  libjpeg62-turbo-dev libsqlite3-dev libgtest-dev libgmock-dev libbenchmark-dev libcpp-httplib-dev
  libmicrohttpd-dev libicu-dev
  breeze-icon-theme fonts-dejavu-core xvfb xauth openbox poppler-utils python3-aiosmtpd python3-pyftpdlib
  qt6-webengine-dev qt6-pdf-dev
)

install_missing() {
  local missing=()
  for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  local sudo=()
  if [ "$(id -u)" -ne 0 ]; then
    command -v sudo >/dev/null || { echo "Run as root to install: ${missing[*]}" >&2; exit 1; }
    sudo=(sudo)
  fi
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

# With target names, builds only those (the run needs the programs, not the
# test suite); without, everything.
configure_and_build() {
  cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  local targets=()
  [ $# -gt 0 ] && targets=(--target "$@")
  cmake --build "$build" --parallel "$(nproc)" "${targets[@]}"
}

# Writes the machine-wide settings (cipher key, envelope password, application
# id, content host, the QuickBooks stand-in, parlochat's installation values) once; they go to the system folder, so this needs root
# unless KORV_REGISTRY_DIR points elsewhere. Values already there are kept.
seed_machine_settings() {
  local tool="$build/tools/korv-setup"
  "$tool" --check >/dev/null 2>&1 && return 0
  if [ "$(id -u)" -eq 0 ] || [ -n "${KORV_REGISTRY_DIR:-}" ]; then
    "$tool"
  elif command -v sudo >/dev/null; then
    sudo "$tool"
  else
    echo "Run as root once to create the machine-wide settings: $tool" >&2
    return 1
  fi
}

run_tests() {
  ctest --test-dir "$build" --output-on-failure --timeout 120 --parallel "$(nproc)"
}

# Waits until the service of this process id has printed this many lines
# (where it listens) into the file; when it ends first, its own sentence (a
# port in use, say) is on the terminal already, and this fails.
await_service() {
  local pid="$1" file="$2" lines="$3" i
  for i in $(seq 1 300); do
    [ "$(wc -l <"$file")" -ge "$lines" ] && return 0
    kill -0 "$pid" 2>/dev/null || {
      echo "setup.sh run stops: the test services did not start (end the run that holds their ports first)." >&2
      return 1
    }
    sleep 0.1
  done
  echo "setup.sh run stops: the test services did not start within 30 seconds." >&2
  return 1
}

# korv's built-in default location is the content host of the machine-wide
# settings (127.0.0.1:8377 as the set-up writes it): the test services answer
# there while korv runs, and the chat test service on 8099 for parlochat. The login dialog offers their sample user.
# The services keep what korv sends them in their data folder (README).
# Their ports are never shared: while another run holds them, this one stops.
run_korv() {
  "$build/tools/korv-setup" --sample-user
  local data="${XDG_DATA_HOME:-$HOME/.local/share}/korv-testsvc"
  started="$(mktemp -d)"
  "$build/testsvc/korv-testsvc" --port 8377 --chat-port 8099 --data "$data" >"$started/services" &
  services_pid=$!
  # The weekly sales report's FTP server (the account the README names).
  /usr/bin/python3 "$here/testsvc/npdftp/npd_ftp_server.py" --root "$build/npd-ftp" --port 8021 \
    --user npd.sample --password Npd-Sample-2025 >"$started/ftp" &
  ftp_pid=$!
  trap 'kill "$services_pid" "$ftp_pid" 2>/dev/null; wait "$services_pid" "$ftp_pid" 2>/dev/null || true; rm -rf "$started"' EXIT
  await_service "$services_pid" "$started/services" 2 || return 1
  await_service "$ftp_pid" "$started/ftp" 1 || return 1
  "$build/core/korv" "$@"
}

cmd="${1:-}"
shift || true
case "$cmd" in
  test) install_missing; configure_and_build
        # The tests bring their own machine hive; korv itself needs this one.
        seed_machine_settings || echo "Machine-wide settings not created; korv will not start until they are." >&2
        run_tests ;;
  run)  install_missing; configure_and_build korv parlochat korv-setup korv-testsvc KXHarbor25 QBStandIn QBW32 korv-quickbooks
        seed_machine_settings; run_korv "$@" ;;
  *) echo "usage: bash setup.sh test|run" >&2; exit 2 ;;
esac
