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
declare -A beside_log beside_pid
trap 'stop_background; rm -f "${beside_log[@]}"' EXIT

# Three checks run beside the rest, whole, at the lowest priority, and report
# after the tests. Each fuzz check (the interpreter, the run-length picture
# decoder) runs one process for a fixed minute and leaves cores idle while
# the end-to-end tests wait for the game: on a busy machine it fuzzes fewer
# inputs in its minute instead of slowing the tests.
# The interpreter's check builds a copy of it without batches and counts
# instructions under callgrind, which no load changes.
set -m
for check in scripts/check-tamber-fuzz.sh scripts/check-picture-fuzz.sh scripts/check-interpreter-batches.sh; do
    beside_log[$check]=$(mktemp)
    nice -n 19 "$check" > "${beside_log[$check]}" 2>&1 &
    beside_pid[$check]=$!
    background+=("$!")
done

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
    [ -n "${beside_pid[$check]:-}" ] && continue
    [ -n "${warm_up[$check]:-}" ] && { wait "${warm_up[$check]}" || true; }
    echo "== $check"
    "$check"
done

beside_failed=0
for check in "${!beside_pid[@]}"; do
    echo "== $check"
    wait "${beside_pid[$check]}" || beside_failed=1
    cat "${beside_log[$check]}"
done
[ "$beside_failed" -eq 0 ]
echo "All tests passed."
