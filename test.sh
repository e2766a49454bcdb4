#!/bin/bash
# Installs what is missing, builds, runs every test. Exits non-zero on any failure.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release
cmake --build build -j"$(nproc)"

# The fuzz check runs one process for a fixed minute and leaves cores idle
# while the end-to-end tests wait for the game, so it runs beside the rest;
# its report follows theirs.
fuzz_log=$(mktemp)
# A process group of its own, ended whole if this script stops first.
setsid scripts/check-tamber-fuzz.sh > "$fuzz_log" 2>&1 &
fuzz_pid=$!
trap 'kill -- "-$fuzz_pid" 2>/dev/null || true; rm -f "$fuzz_log"' EXIT

ctest --test-dir build --output-on-failure -j"$(nproc)" --timeout 300
# Further checks that need builds of their own (sanitizers).
for check in scripts/check-*.sh; do
    [ -e "$check" ] || continue
    [ "$check" = scripts/check-tamber-fuzz.sh ] && continue
    echo "== $check"
    "$check"
done

echo "== scripts/check-tamber-fuzz.sh"
fuzz_status=0
wait "$fuzz_pid" || fuzz_status=$?
cat "$fuzz_log"
[ "$fuzz_status" -eq 0 ]
echo "All tests passed."
