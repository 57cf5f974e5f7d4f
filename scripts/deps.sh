#!/usr/bin/env bash
# Installs the Debian packages the project needs, only those missing.
# Runs as root (or through sudo when there is one).
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build ccache pkg-config python3 git
  clang-14 libclang-rt-14-dev
  libsdl2-dev libopenal-dev liblua5.2-dev lua-lpeg-dev lua-socket-dev libtolua-dev
  zlib1g-dev libminizip-dev libstb-dev
  libvpx-dev libwebm-dev libyuv-dev libvorbis-dev libogg-dev
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth x11-utils mesa-utils libgl1-mesa-dri libgl-dev libegl-dev
  libx11-dev openbox xdotool x11-xkb-utils xkb-data
  fonts-dejavu-core sox vorbis-tools unicode-data
  lemon
  libenet-dev vde-switch vde-wirefilter
  libstrophe-dev libnice-dev prosody coturn
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'ok installed'; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
echo "installing: ${missing[*]}"
$SUDO apt-get update -qq
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
