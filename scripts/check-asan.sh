#!/bin/bash
# Builds the Tamber tests and the game's unit tests with AddressSanitizer and
# UndefinedBehaviorSanitizer in build-asan/, one build for both, and runs
# them there. Any sanitizer report aborts the test binary, so the check fails.
#
# The Tamber tests hunt memory faults in the interpreter. The game's tests
# watch bodies, the object list and the collision grid, which hold plain
# pointers to one another: a pointer that outlives its object, or a cell index
# outside the grid, stops the run with a report.
#   --build-only: build only, run no test.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$root/build-asan"
# clang at -O1 with line tables only builds this in well under half the time
# of gcc at -O2 with full debug information; reports still name file and line.
flags="-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer"
opt="-O1 -gline-tables-only"

# A folder configured with another compiler cannot be switched in place.
grep -qs '^CMAKE_CXX_COMPILER:.*clang++' "$build/CMakeCache.txt" || rm -rf "$build"
# Each target compiles as one batch: two files' file-local names that clash
# fail this build at once, whichever batches the default build puts them in
# (the ThreadSanitizer copy does the same for the script host's targets).
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Debug -DCMAKE_UNITY_BUILD_BATCH_SIZE=0 \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DCMAKE_C_FLAGS_DEBUG="$opt" -DCMAKE_CXX_FLAGS_DEBUG="$opt" \
    -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" \
    -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" \
    -DBRENMOOR_EDITOR=OFF -DBRENMOOR_BENCH=OFF -DBRENMOOR_TESTS=ON >/dev/null
cmake --build "$build" --target tamber_tests game_tests -j"$(nproc)" >/dev/null
[ "${1:-}" = --build-only ] && exit 0

export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"

# The Tamber tests run one process per test, so that one report names its
# test and the others still run.
ASAN_OPTIONS="detect_leaks=1:abort_on_error=1" \
    ctest --test-dir "$build" -L tamber --output-on-failure -j"$(nproc)" --timeout 120
echo "check-asan: the Tamber tests pass under ASan and UBSan"

# The game object lives until exit on purpose; leaks are not what this checks.
(cd "$build/tests/game" &&
    ASAN_OPTIONS="detect_leaks=0 halt_on_error=1" ./game_tests --gtest_brief=1)
echo "check-asan: the game's unit tests pass under ASan and UBSan"
