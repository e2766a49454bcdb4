#!/bin/bash
# Installs what is missing, builds, runs every test. Exits non-zero on any failure.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release
cmake --build build -j"$(nproc)"

# Background jobs each get a process group of their own, so that the exit
# trap ends each whole, compilers included. Only a job still running is
# signalled: the id of one that ended long ago may belong to another process
# by now.
background=()
stop_background() {
    local pid
    for pid in "${background[@]}"; do
        if jobs -pr | grep -qx -- "$pid"; then
            kill -- "-$pid" 2>/dev/null || true
        fi
    done
}
trap 'stop_background; rm -f "${fuzz_log:-}"' EXIT

# The fuzz check runs one process for a fixed minute and leaves cores idle
# while the end-to-end tests wait for the game, so it runs beside the rest,
# at the lowest priority: on a busy machine it fuzzes fewer inputs in its
# minute instead of slowing the tests. Its report follows theirs.
fuzz_log=$(mktemp)
set -m
nice -n 19 scripts/check-tamber-fuzz.sh > "$fuzz_log" 2>&1 &
fuzz_pid=$!
background+=("$fuzz_pid")

# The sanitizer copies build at the lowest priority beside the tests, on the
# CPU time those leave idle: the end-to-end tests spend much of theirs
# waiting for the game. The same session keeps the priority meaningful (the
# kernel weighs sessions against each other first). A build that fails here
# is built again by its check, which shows why.
declare -A warm_up
for check in scripts/check-scripthost-tsan.sh scripts/check-asan.sh; do
    nice -n 19 "$check" --build-only > /dev/null 2>&1 &
    warm_up[$check]=$!
    background+=("$!")
done
set +m

ctest --test-dir build --output-on-failure -j"$(nproc)" --timeout 300
# Further checks that need builds of their own (sanitizers).
for check in scripts/check-*.sh; do
    [ -e "$check" ] || continue
    [ "$check" = scripts/check-tamber-fuzz.sh ] && continue
    [ -n "${warm_up[$check]:-}" ] && { wait "${warm_up[$check]}" || true; }
    echo "== $check"
    "$check"
done

echo "== scripts/check-tamber-fuzz.sh"
fuzz_status=0
wait "$fuzz_pid" || fuzz_status=$?
cat "$fuzz_log"
[ "$fuzz_status" -eq 0 ]
echo "All tests passed."
