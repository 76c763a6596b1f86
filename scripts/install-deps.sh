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
    --test) packages+=(clang-format-14 git) ;;
    --fuzz) packages+=(clang-14 libclang-rt-14-dev) ;;
    *) echo "install-deps.sh: unknown option $arg" >&2; exit 2 ;;
  esac
done
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
# Another apt-get (an unattended upgrade, a second build) may hold the package lock: wait for
# it rather than fail.
lock_wait=600
lock=(-o "DPkg::Lock::Timeout=$lock_wait")

# apt-get update leaves the package lists' own lock out of that time-out and fails at once
# while another update runs: try again until the lock is free, as long as the time-out.
update_lists() {
  local log waited=0
  log=$(mktemp)
  until $SUDO apt-get "${lock[@]}" update 2>"$log"; do
    cat "$log" >&2
    if ! grep -q "Could not get lock" "$log" || ((waited >= lock_wait)); then
      rm -f "$log"
      return 1
    fi
    echo "install-deps: another apt-get holds the package lists; waiting" >&2
    sleep 5
    waited=$((waited + 5))
  done
  cat "$log" >&2
  rm -f "$log"
}

if ((${#missing[@]})); then
  update_lists
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get "${lock[@]}" install -y --no-install-recommends \
    "${missing[@]}"
fi
