#!/usr/bin/env bash
# Installs everything Vellamunt builds and runs with, from Debian's packages. With --test it
# also installs what the test suite needs on top (the format check); with --fuzz, the compiler
# and libFuzzer for the long fuzz runs (scripts/fuzz.sh). Players need neither.
set -euo pipefail
SUDO=""
if [[ $(id -u) -ne 0 ]]; then SUDO="sudo"; fi
packages=(build-essential cmake pkg-config
  libsdl2-dev libsdl2-mixer-dev libsdl2-image-dev libbox2d-dev libcairo2-dev libfreetype-dev
  fonts-dejavu-core libpugixml-dev libcurl4-openssl-dev nlohmann-json3-dev libcpp-httplib-dev
  libgtest-dev libgmock-dev libbenchmark-dev xvfb)
for arg in "$@"; do
  case $arg in
    --test) packages+=(clang-format git) ;;
    --fuzz) packages+=(clang-14 libclang-rt-14-dev) ;;
    *) echo "install-deps.sh: unknown option $arg" >&2; exit 2 ;;
  esac
done
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  $SUDO apt-get update
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y --no-install-recommends "${missing[@]}"
fi
