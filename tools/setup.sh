#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs what the project needs on Debian 12, builds it, and then either
# starts the desktop program ("run") or runs every test ("test").
#
#   tools/setup.sh run     install, build, start "Parcours du cavalier"
#   tools/setup.sh test    install, build, run the whole test suite
#
# Works as root and as an ordinary user (apt-get then goes through sudo).
# Environment: BUILD_DIR (default build), PARCOURS_WERROR=1 (warnings are
# errors), PARCOURS_SANITIZE=1 (AddressSanitizer + UBSan build),
# PARCOURS_SKIP_INSTALL=1 (do not call apt-get), PARCOURS_JOBS (parallel
# compile and test jobs, default one per processor).
set -euo pipefail

mode=${1:-}
case "$mode" in
  run | test | build) ;;
  *)
    echo "usage: $0 run|test|build" >&2
    exit 2
    ;;
esac

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build_dir=${BUILD_DIR:-$root/build}
case "$build_dir" in /*) ;; *) build_dir=$root/$build_dir ;; esac

packages=(
  build-essential cmake pkg-config
  qt6-base-dev qt6-translations-l10n libgl-dev libxcb1-dev
  libgtest-dev googletest libbenchmark-dev
  fonts-liberation fonts-dejavu-core
  xvfb xauth
  gettext libxml2-dev zlib1g-dev
  libopenmpi-dev openmpi-bin iproute2 util-linux procps
  dpkg-dev file desktop-file-utils appstream lintian shared-mime-info
  locales
)

# The tests read and write numbers under these locales as well as C.
test_locales=(fr_FR.UTF-8 de_DE.UTF-8)

install_packages() {
  local missing=()
  for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  local sudo=()
  if [ "$(id -u)" -ne 0 ]; then
    command -v sudo > /dev/null || { echo "need root or sudo to install: ${missing[*]}" >&2; exit 1; }
    sudo=(sudo)
  fi
  echo "Installing: ${missing[*]}"
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

# Generates the test locales that are missing; does nothing when all exist.
generate_locales() {
  local missing=() have
  have=$(locale -a 2> /dev/null | tr 'A-Z' 'a-z' | sed 's/utf-8/utf8/')
  for l in "${test_locales[@]}"; do
    grep -qx "$(echo "$l" | tr 'A-Z' 'a-z' | sed 's/utf-8/utf8/')" <<< "$have" || missing+=("$l")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  local sudo=()
  [ "$(id -u)" -eq 0 ] || sudo=(sudo)
  echo "Generating locales: ${missing[*]}"
  for l in "${missing[@]}"; do
    # Uncomment the locale's line in /etc/locale.gen, or add it.
    "${sudo[@]}" sed -i "s/^# *\($l UTF-8\)/\1/" /etc/locale.gen
    grep -q "^$l UTF-8" /etc/locale.gen || echo "$l UTF-8" | "${sudo[@]}" tee -a /etc/locale.gen > /dev/null
  done
  "${sudo[@]}" locale-gen > /dev/null
}

if [ "${PARCOURS_SKIP_INSTALL:-0}" != 1 ]; then
  install_packages
  generate_locales
fi

cmake_args=(-DCMAKE_BUILD_TYPE=Release)
[ "${PARCOURS_WERROR:-0}" = 1 ] && cmake_args+=(-DPARCOURS_WERROR=ON)
[ "${PARCOURS_SANITIZE:-0}" = 1 ] && cmake_args+=(-DPARCOURS_SANITIZE=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo)
jobs=${PARCOURS_JOBS:-$(nproc 2> /dev/null || echo 2)}

cmake -S "$root" -B "$build_dir" "${cmake_args[@]}"
cmake --build "$build_dir" -j "$jobs"

case "$mode" in
  run)
    exec "$build_dir/src/app/parcours"
    ;;
  test)
    ctest --test-dir "$build_dir" --output-on-failure -j "$jobs"
    ;;
esac
