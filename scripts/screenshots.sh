#!/usr/bin/env bash
# Makes the README's pictures in docs/screenshots from a build: every truck in the garage, and
# levels 1, 9 and 18 in motion on a 16:9 and a 4:3 screen, taken partway through the level bot's
# winning drive of each (replayed headless, so the same pictures come out on every machine).
#
#   scripts/screenshots.sh [BUILD_DIR]     (default: build)
set -euo pipefail

cd "$(dirname "$0")/.."
build="${1:-build}"
game="$build/app/vellamunt"
bot="$build/tools/levelbot/vm_levelbot"
server="$build/tools/feedserver/vm_feedserver"
for exe in "$game" "$bot" "$server"; do
    [[ -x "$exe" ]] || { echo "$exe is not built" >&2; exit 2; }
done
out=docs/screenshots
work=$(mktemp -d)
server_pid=""
cleanup() {
    [[ -n "$server_pid" ]] && kill "$server_pid" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

port=8471
"$server" --port "$port" >/dev/null 2>&1 &
server_pid=$!
sleep 0.5

# A store with truck $1 chosen, every truck and level open.
store() {
    local dir="$work/store-$1"
    mkdir -p "$dir"
    echo "{\"currentCar\": $1, \"selectableCar\": 5, \"selectableLevel\": 18}" \
        > "$dir/VellamuntProgress.json"
    echo "$dir"
}

run() {  # SCREEN STORE SCRIPT
    "$game" --headless --screen "$1" --store "$2" --set "feedServer=http://127.0.0.1:$port" \
        --script "$3" 2>/dev/null
}

for truck in 0 1 2 3 4; do
    printf '125 click TitleScreen.playTitle\n170 click Instructions.playInstr\n' > "$work/garage.txt"
    printf '230 screenshot %s\n231 quit\n' "$out/garage-truck$truck.png" >> "$work/garage.txt"
    run 1280x720 "$(store "$truck")" "$work/garage.txt"
done

# Level, truck, and how far into the drive (percent of its frames) the picture is taken.
for shot in "1 0 45" "9 2 55" "18 4 60"; do
    read -r level truck share <<< "$shot"
    "$bot" --record "$level" "$truck" "$work/win.txt" 2>/dev/null
    last=$(tail -n 1 "$work/win.txt" | cut -d' ' -f1)
    at=$((200 + (last - 200) * share / 100))
    for screen in "1280x720 16x9" "1024x768 4x3"; do
        read -r size name <<< "$screen"
        awk -v at="$at" '$1 < at' "$work/win.txt" > "$work/shot.txt"
        printf '%d screenshot %s\n%d quit\n' "$at" "$out/level$level-driving-$name.png" \
            "$((at + 1))" >> "$work/shot.txt"
        run "$size" "$(store "$truck")" "$work/shot.txt"
    done
done
echo "pictures written to $out"
