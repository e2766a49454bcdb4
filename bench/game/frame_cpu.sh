#!/bin/bash
# CPU time of builds of the windowed game running the demo level side by
# side, each under its own virtual X server, for the same stretch of wall
# clock: typically a build of main against the working tree's.
#   bench/game/frame_cpu.sh <run dir> <run dir>...
# A run directory is a build's "run" folder (the game program with its data).
# Each of ROUNDS rounds (default 3) starts all the games at once, lets them
# settle for WARMUP seconds (default 5), then reads utime + stime from
# /proc/<pid>/stat at the start and the end of a window of DURATION seconds
# (default 30). It prints each build's share of one core and its ratio to
# the first build's, and leaves a picture of each overlay line (its "FPS: n"
# counter) at the end of the window in OUT (default frame_cpu-out/) to
# confirm they all ran at the same frame rate.
set -euo pipefail
dirs=()
for dir in "$@"; do dirs+=("$(realpath "$dir")"); done
duration="${DURATION:-30}"
rounds="${ROUNDS:-3}"
warmup="${WARMUP:-5}"
out=$(realpath -m "${OUT:-frame_cpu-out}")
mkdir -p "$out"
hz=$(getconf CLK_TCK)

work=$(mktemp -d)
runners=()
cleanup() {
    for pid in "${runners[@]}"; do kill "$pid" 2>/dev/null || true; done
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
mkdir "$work/nobin"    # no xmessage on the games' PATH: no message box waits

with_xvfb=$(dirname "$(realpath "$0")")/../../tests/e2e/with-xvfb.sh

# Starts a copy of run directory $2 as build number $1 on a server of its own.
start() {
    cp -r "$2" "$work/$1"
    (cd "$work/$1" && PATH="$work/nobin:$PATH" exec "$with_xvfb" \
        sh -c 'echo "$DISPLAY" > display; exec ./brenmoor' >log 2>&1) &
    runners+=($!)
}

# Prints the pid of the game started as build number $1, once it runs.
game_pid() {
    local pid
    for _ in $(seq 100); do
        for pid in $(pgrep -x brenmoor); do
            if [ "$(readlink "/proc/$pid/cwd" 2>/dev/null)" = "$work/$1" ]; then
                echo "$pid"
                return
            fi
        done
        sleep 0.1
    done
    echo "build $1 did not start" >&2
    exit 1
}

cpu_ticks() {
    awk '{ print $14 + $15 }' "/proc/$1/stat"
}

for ((round = 1; round <= rounds; round++)); do
    pids=()
    for i in "${!dirs[@]}"; do start "$i" "${dirs[$i]}"; done
    for i in "${!dirs[@]}"; do pids+=("$(game_pid "$i")"); done
    sleep "$warmup"
    before=()
    for pid in "${pids[@]}"; do before+=("$(cpu_ticks "$pid")"); done
    sleep "$duration"
    used=()
    for i in "${!pids[@]}"; do used+=($(($(cpu_ticks "${pids[$i]}") - before[i]))); done
    line="round $round:"
    for i in "${!dirs[@]}"; do
        read -r display < "$work/$i/display"
        DISPLAY=$display import -window root -crop 400x10+0+0 "$out/fps-$round-$i.png"
        line+=$(awk -v t="${used[$i]}" -v first="${used[0]}" -v s="$duration" -v hz="$hz" -v i="$i" 'BEGIN {
            printf "  build %d %.1f %% of a core", i, 100 * t / hz / s
            if (i > 0) printf " (%.2f)", (first > 0 ? t / first : 0) }')
    done
    echo "$line"
    kill "${pids[@]}"
    for pid in "${runners[@]}"; do wait "$pid" 2>/dev/null || true; done
    runners=()
    for i in "${!dirs[@]}"; do rm -rf "${work:?}/$i"; done
done
