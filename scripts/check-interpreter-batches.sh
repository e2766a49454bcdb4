#!/bin/bash
# Holds the interpreter in the default build (build/, its sources compiled in
# batches) to the speed of the same interpreter built without batches: a
# batch can stop the compiler inlining the hot paths, which costs up to 1.4
# times the instructions per statement while every test still passes.
#
# Both builds run the seven benchmark programs (bench/tamber/programs/),
# each made smaller by the table below so that a run under callgrind takes
# a fraction of a second, and callgrind counts the instructions executed
# while Main runs (start-up and parsing left out). The check fails when the
# default build needs over 2 % more than the unbatched one on any program.
# Instruction counts do not vary with the machine's load, and both builds
# come from the same compiler and flags, whichever those are.
#   --build-only: build the unbatched interpreter in build-unbatched/ only.
#   BRENMOOR_BUILD (default build/): the default build to check.
#   BRENMOOR_UNBATCHED_BUILD (default build-unbatched/): the build to compare.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
default="${BRENMOOR_BUILD:-$root/build}"
reference="${BRENMOOR_UNBATCHED_BUILD:-$root/build-unbatched}"
limit=1.02

cached() {
    sed -n "s/^$1:[A-Z]*=//p" "$default/CMakeCache.txt"
}
if [ ! -f "$default/CMakeCache.txt" ]; then
    echo "check-interpreter-batches: $default is not configured (./test.sh or cmake -S . -B build)" >&2
    exit 1
fi
cmake -S "$root" -B "$reference" -DBRENMOOR_UNITY_BUILD=OFF \
    -DCMAKE_BUILD_TYPE="$(cached CMAKE_BUILD_TYPE)" \
    -DCMAKE_C_COMPILER="$(cached CMAKE_C_COMPILER)" -DCMAKE_CXX_COMPILER="$(cached CMAKE_CXX_COMPILER)" \
    -DCMAKE_CXX_FLAGS="$(cached CMAKE_CXX_FLAGS)" \
    -DBRENMOOR_GAME=OFF -DBRENMOOR_EDITOR=OFF -DBRENMOOR_TESTS=OFF -DBRENMOOR_BENCH=ON >/dev/null
cmake --build "$reference" --target tamber-run -j"$(nproc)" >/dev/null
[ "${1:-}" = --build-only ] && exit 0
cmake --build "$default" --target tamber-run -j"$(nproc)" >/dev/null || {
    echo "check-interpreter-batches: $default does not build tamber-run (configure it with BRENMOOR_BENCH=ON)" >&2
    exit 1
}

# program|text in it|the smaller run's text. The counts grow with the
# work, so a smaller run shows the same ratio.
smaller="
fib|Fib(27)|Fib(18)
loop|TO 10000000|TO 30000
string|TO 100000|TO 30000
calls|TO 2000000|TO 5000
branch|FOR i = 1 TO 1000|FOR i = 1 TO 5
lines|TO 50000|TO 150
mandel|FOR py = 0 TO 199|FOR py = 99 TO 99
"

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# Prints the instructions of Main's run of program $2 by tamber-run $1; its
# output goes to $3.
instructions() {
    valgrind --tool=callgrind --callgrind-out-file=/dev/null \
        --toggle-collect='ScriptInterpreter::runFunction*' \
        "$1" "$work/$2.tbs" >"$3" 2>"$3.err" </dev/null || {
        cat "$3" "$3.err" >&2
        echo "check-interpreter-batches: $1 failed on $2" >&2
        return 1
    }
    sed -n 's/^==[0-9]*== I *refs: *//p' "$3.err" | tr -d ,
}

failed=0
printf "%-8s %14s %14s %8s\n" program unbatched default ratio
while IFS='|' read -r name from to; do
    [ -n "$name" ] || continue
    program="$root/bench/tamber/programs/$name.tbs"
    if ! grep -qF -- "$from" "$program"; then
        echo "check-interpreter-batches: $program no longer holds \"$from\": update the table in $0" >&2
        exit 1
    fi
    sed "s/$from/$to/" "$program" > "$work/$name.tbs"
    want=$(instructions "$reference/bench/tamber/tamber-run" "$name" "$work/want")
    got=$(instructions "$default/bench/tamber/tamber-run" "$name" "$work/got")
    if ! cmp -s "$work/want" "$work/got"; then
        echo "check-interpreter-batches: the two builds print different results for $name" >&2
        exit 1
    fi
    verdict=$(awk -v g="$got" -v w="$want" -v l="$limit" 'BEGIN { printf "%.4f %s", g / w, (g > w * l ? "over" : "ok") }')
    printf "%-8s %14s %14s %8s\n" "$name" "$want" "$got" "${verdict% *}"
    [ "${verdict#* }" = ok ] || failed=1
done <<< "$smaller"

if [ "$failed" -ne 0 ]; then
    echo "check-interpreter-batches: the batched interpreter runs over 2 % more instructions (see tamber/CMakeLists.txt)" >&2
    exit 1
fi
echo "check-interpreter-batches: the default build's interpreter is as fast as the unbatched one"
