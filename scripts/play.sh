#!/usr/bin/env bash
# Installs the dependencies, builds the game and the sample feed server, and starts both: the
# server on a free local port, the game pointed at it, so the promotion panel, the mini ads
# and every level work from the start. The server stops when the game ends. Extra arguments
# go to the game.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake --preset default >/dev/null
cmake --build --preset default -j"$(nproc)" --target vellamunt vm_feedserver

feed_out=$(mktemp)
./build/tools/feedserver/vm_feedserver --port 0 >"$feed_out" &
feed_pid=$!
trap 'kill "$feed_pid" 2>/dev/null || true; wait "$feed_pid" 2>/dev/null || true; rm -f "$feed_out"' EXIT

# The server prints the address it listens at as its first line.
address=""
for _ in $(seq 100); do
  address=$(head -n 1 "$feed_out")
  [[ -n $address ]] && break
  kill -0 "$feed_pid" 2>/dev/null || break
  sleep 0.1
done
feed=()
if [[ -n $address ]]; then
  feed=(--set "feedServer=$address")
else
  echo "play.sh: the sample feed server did not start; playing without it" >&2
fi
./build/app/vellamunt "${feed[@]}" "$@"
