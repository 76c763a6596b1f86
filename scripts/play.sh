#!/usr/bin/env bash
# Installs the dependencies, builds the game and starts it. Extra arguments go to the game.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake --preset default >/dev/null
cmake --build --preset default -j"$(nproc)" --target vellamunt
exec ./build/app/vellamunt "$@"
