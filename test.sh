#!/bin/bash
# Installs what is missing, builds, runs every test. Exits non-zero on any failure.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release
cmake --build build -j"$(nproc)"
ctest --test-dir build --output-on-failure -j"$(nproc)" --timeout 300
# Further checks that need builds of their own (sanitizers, fuzzing).
for check in scripts/check-*.sh; do
    [ -e "$check" ] || continue
    echo "== $check"
    "$check"
done
echo "All tests passed."
