#!/usr/bin/env bash
# The window figures of the game, measured under Xvfb, one process a figure: the CPU time up to
# the first frame shown, the CPU time per minute driving level 1 and at rest on the results
# screen and in the garage, and the peak resident memory in a level at 1280 x 720 and
# 1920 x 1080; and, headless, the wall time of a whole process that drives level 1 for its 90
# seconds (compare with the box2d_ms of vm_run_bench's BM_WholeLevelRun/1: Box2D's time stepping
# that run's world). Given several build folders, it alternates them run by run, so that builds
# compare in one sitting; with --xmoto it measures X-Moto (Debian's xmoto) beside them, driving
# its first level with the accelerator held.
#
#   bench/window_figures.sh [--runs N] [--seconds S] [--xmoto] BUILD_DIR [BUILD_DIR...]
#
# Prints each figure's median and its spread (lowest-highest) per build.
set -euo pipefail

runs=5
seconds=15
xmoto=0
builds=()
while [[ $# -gt 0 ]]; do
    case "$1" in
        --runs) runs="$2"; shift 2 ;;
        --seconds) seconds="$2"; shift 2 ;;
        --xmoto) xmoto=1; shift ;;
        -h|--help) sed -n '2,12p' "$0"; exit 0 ;;
        *) builds+=("$1"); shift ;;
    esac
done
[[ ${#builds[@]} -gt 0 ]] || { echo "usage: $0 [--runs N] [--seconds S] [--xmoto] BUILD_DIR..." >&2; exit 2; }
for b in "${builds[@]}"; do
    [[ -x "$b/bench/vm_window_bench" ]] || { echo "$b/bench/vm_window_bench is not built" >&2; exit 2; }
done

work=$(mktemp -d)
xvfb_pid=""
cleanup() {
    [[ -n "$xvfb_pid" ]] && kill "$xvfb_pid" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

# A display number nobody holds.
display=70
while [[ -e /tmp/.X11-unix/X$display || -e /tmp/.X$display-lock ]]; do display=$((display + 1)); done
Xvfb ":$display" -screen 0 2560x1600x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
for _ in $(seq 50); do [[ -e /tmp/.X11-unix/X$display ]] && break; sleep 0.1; done
export DISPLAY=":$display" SDL_AUDIODRIVER=dummy

# figure KEY from a KEY=VALUE line
field() { tr ' ' '\n' <<<"$1" | sed -n "s/^$2=//p"; }
record() { echo "$2" >>"$work/figures/$(tr '/ ' '__' <<<"$1")"; }

game_run() {  # build label screen seconds size
    local line
    line=$("$1/bench/vm_window_bench" "$3" "$4" "$5" 2>/dev/null) || true
    case "$3" in
        launch) record "$2 launch CPU to the first frame (ms)" "$(field "$line" launch_cpu_ms)" ;;
        level)
            if [[ $5 == 1280x720 ]]; then
                record "$2 level, CPU s per minute" "$(field "$line" cpu_s_per_min)"
                record "$2 level, peak RSS 1280x720 (MiB)" "$(field "$line" peak_rss_mib)"
            else
                record "$2 level, peak RSS $5 (MiB)" "$(field "$line" peak_rss_mib)"
            fi ;;
        *) record "$2 $3 at rest, CPU s per minute" "$(field "$line" cpu_s_per_min)" ;;
    esac
}

headless_run() {  # build label
    local t0 t1
    t0=$(date +%s%N)
    "$1/app/vellamunt" --headless --store "$work/store" --set feedServer=http://127.0.0.1:9 \
        --script "$work/level1.txt" >/dev/null 2>&1 || true
    t1=$(date +%s%N)
    record "$2 headless 90 s level run, whole process (ms)" $(((t1 - t0) / 1000000))
}
mkdir -p "$work/store" "$work/figures"
printf '125 play 1\n130 key down up\n2830 quit\n' >"$work/level1.txt"

cpu_ticks() {  # user + system ticks of a process and its threads
    awk '{print $14 + $15}' "/proc/$1/stat"
}

xmoto_run() {
    local home="${XMOTO_HOME:-/tmp/vm-xmoto-home}" pid hz start end t0 t1 mapped
    mkdir -p "$home"
    hz=$(getconf CLK_TCK)
    HOME="$home" /usr/games/xmoto --nowww -win -res 1280x720 --level tut1 >/dev/null 2>&1 &
    pid=$!
    mapped=""
    for _ in $(seq 500); do
        if xdotool search --onlyvisible --pid "$pid" >/dev/null 2>&1; then
            mapped=$(cpu_ticks "$pid")
            break
        fi
        sleep 0.01
    done
    sleep 5  # the level loads and starts
    xdotool keydown Up
    sleep 3
    start=$(cpu_ticks "$pid")
    t0=$(date +%s.%N)
    sleep "$seconds"
    end=$(cpu_ticks "$pid")
    t1=$(date +%s.%N)
    xdotool keyup Up
    local rss
    rss=$(awk '/VmHWM/ {print $2 / 1024}' "/proc/$pid/status")
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    record "X-Moto level, CPU s per minute" "$(awk -v a="$start" -v b="$end" -v hz="$hz" -v t0="$t0" -v t1="$t1" 'BEGIN {printf "%.2f", (b - a) / hz / (t1 - t0) * 60}')"
    record "X-Moto level, peak RSS 1280x720 (MiB)" "$rss"
    [[ -n "$mapped" ]] && record "X-Moto launch CPU to the window shown (ms)" "$(awk -v t="$mapped" -v hz="$hz" 'BEGIN {printf "%.0f", t / hz * 1000}')"
}

for r in $(seq "$runs"); do
    for i in "${!builds[@]}"; do
        b="${builds[$i]}"
        label="[$i] $b:"
        game_run "$b" "$label" launch 0 1280x720
        game_run "$b" "$label" level "$seconds" 1280x720
        game_run "$b" "$label" level 5 1920x1080
        game_run "$b" "$label" results "$seconds" 1280x720
        game_run "$b" "$label" garage "$seconds" 1280x720
        headless_run "$b" "$label"
    done
    [[ $xmoto == 1 ]] && xmoto_run
    echo "run $r of $runs done" >&2
done

for f in "$work"/figures/*; do
    name=$(basename "$f" | tr '_' ' ')
    sort -g "$f" | awk -v name="$name" '{v[NR] = $1} END {
        m = (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
        printf "%-70s median %8.2f  (%s-%s, n=%d)\n", name, m, v[1], v[NR], NR }'
done | sort
