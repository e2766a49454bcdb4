#!/bin/bash
# Times the same seven programs (recursive fib(27), 10 million integer
# additions, a 100 000-character string built one character at a time,
# 2 million calls of a 4-argument function, 1000 x 1000 passes through
# SELECT CASE, IF/ELSE and MOD, 50 000 lines of 20 pieces built and compared,
# a 200 x 200 Mandelbrot set in floats) in Tamber, Lua 5.4, yabasic and
# bwbasic, and prints each time with its ratio to Lua. Each program prints a
# checksum; a run that does not print the expected one counts as failed.
# Installs the three other interpreters (Debian packages) if missing.
#   bench/tamber/run.sh [build-dir]     (default: build-bench, Release)
# TIMEOUT (seconds, default 120) bounds each run; a run cut off shows ">N".
# REPEAT (default 5): each time is the best of that many runs.
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
build="${1:-$root/build-bench}"
timeout_s="${TIMEOUT:-120}"
repeat="${REPEAT:-5}"
programs="$root/bench/tamber/programs"

missing=()
command -v lua5.4 >/dev/null || missing+=(lua5.4)
command -v yabasic >/dev/null || missing+=(yabasic)
command -v bwbasic >/dev/null || missing+=(bwbasic)
if [ ${#missing[@]} -gt 0 ]; then
    sudo=""
    [ "$(id -u)" -eq 0 ] || sudo="sudo"
    $sudo apt-get update -qq
    $sudo apt-get install -y "${missing[@]}" >/dev/null
fi

cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release \
    -DBRENMOOR_GAME=OFF -DBRENMOOR_EDITOR=OFF -DBRENMOOR_TESTS=OFF -DBRENMOOR_BENCH=ON >/dev/null
cmake --build "$build" --target tamber-run -j"$(nproc)" >/dev/null
tamber="$(find "$build" -name tamber-run -type f -perm -u+x | head -n1)"

# Runs a command in the programs folder with stdin closed; prints the best
# of REPEAT runs as CPU seconds (user + system, 3 decimals; runs over 5 s
# are not repeated), ">N" on timeout, or "failed" when the program fails or
# does not print the expected result ($2). Its output goes to the file in $1.
# CPU time rather than wall-clock time keeps the figures steady on a busy
# machine; each program is single-threaded.
timed() {
    local out="$1" want="$2"; shift 2
    local cpu status best="" i
    for ((i = 0; i < repeat; i++)); do
        status=0
        cpu=$( { TIMEFORMAT='%3U %3S'; time (cd "$programs" && timeout "$timeout_s" "$@" >"$out" 2>&1 </dev/null) ; } 2>&1 ) || status=$?
        if [ "$status" -eq 124 ]; then
            echo ">$timeout_s"; return
        elif [ "$status" -ne 0 ] || ! grep -qw -- "$want" "$out"; then
            echo "failed"; return
        fi
        cpu=$(echo "$cpu" | tail -n1 | awk '{print $1 + $2}')
        if [ -z "$best" ] || [ "$(echo "$cpu < $best" | bc -l)" -eq 1 ]; then
            best="$cpu"
        fi
        [ "$(echo "$cpu > 5" | bc -l)" -eq 1 ] && break
    done
    printf "%.3f" "$best"
}

ratio() {
    case "$1$2" in
        *'>'*|*failed*) echo "-" ;;
        *) echo "$1 / $2" | bc -l | xargs printf "%.2fx" ;;
    esac
}

tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
printf "%-8s %10s %10s %10s %10s   %s\n" program tamber lua5.4 yabasic bwbasic "ratio to Lua (tamber yabasic bwbasic)"
for entry in fib:196418 loop:10000000 string:100000 calls:4000000 branch:832750 lines:3938300 mandel:10812; do
    name="${entry%%:*}" want="${entry#*:}"
    t=$(timed "$tmp/t" "$want" "$tamber" "$name.tbs")
    l=$(timed "$tmp/l" "$want" lua5.4 "$name.lua")
    y=$(timed "$tmp/y" "$want" yabasic "$name.yab")
    b=$(timed "$tmp/b" "$want" bwbasic "$name.bas")
    printf "%-8s %10s %10s %10s %10s   %s %s %s\n" "$name" "$t" "$l" "$y" "$b" \
        "$(ratio "$t" "$l")" "$(ratio "$y" "$l")" "$(ratio "$b" "$l")"
done
