#!/usr/bin/env bash
# Installs what the build and the tests need, skipping what is already there (Debian 12).
set -euo pipefail

packages=(
  build-essential cmake ninja-build ccache pkg-config
  qt6-base-dev qt6-base-dev-tools libqt6opengl6-dev
  libgl-dev libglu1-mesa-dev libgl1-mesa-dri mesa-utils
  zlib1g-dev libpng-dev libjpeg62-turbo-dev libgdal-dev gdal-bin libcurl4-openssl-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth libxcb1-dev
)
# Independent readers used only by the tests and references used only by the benchmarks.
if [ "${1:-}" = "--tests" ]; then
  packages+=(assimp-utils python3 imagemagick libnoise-dev libmeshoptimizer-dev libopenmesh-dev libicu-dev unicode-data)
  # The journeys: a window manager, XTest input, window queries, screen dumps.
  packages+=(openbox xdotool x11-utils x11-apps)
fi
# clang and its libFuzzer runtime, for the fuzz targets only (scripts/fuzz.sh); never CI's set-up.
if [ "${1:-}" = "--fuzz" ]; then
  packages+=(clang libclang-rt-14-dev)
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  sudo_cmd=""
  if [ "$(id -u)" -ne 0 ]; then sudo_cmd="sudo"; fi
  $sudo_cmd apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
