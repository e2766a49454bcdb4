#!/bin/bash
# Runs the script-host tests (unit tests and the end-to-end cases of the real
# game) in a ThreadSanitizer build of their own, build-tsan/. Any data race or
# lock misuse ends the game with a report and fails the case.
#
# No suppressions are needed: Allegro is not built with ThreadSanitizer, so the
# accesses of its own background thread (X input, key[] and mouse state) are
# not tracked, and what remains to check is exactly the game's two threads:
# the frame loop and the script thread.
#   --build-only: build only, run no test.
set -euo pipefail
cd "$(dirname "$0")/.."

# Built with clang at -O1 with line tables only: on two cores that builds in
# about two thirds of the time of gcc's RelWithDebInfo, and the reports
# still name file and line.
opt="-O1 -gline-tables-only"
# A folder configured with another compiler cannot be switched in place.
grep -qs '^CMAKE_CXX_COMPILER:.*clang++' build-tsan/CMakeCache.txt || rm -rf build-tsan
# Each target compiles as one batch: two files' file-local names that clash
# fail this build at once, whichever batches the default build puts them in
# (the AddressSanitizer copy does the same for the Tamber and game tests).
cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=Debug -DCMAKE_UNITY_BUILD_BATCH_SIZE=0 \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DCMAKE_C_FLAGS_DEBUG="$opt" -DCMAKE_CXX_FLAGS_DEBUG="$opt" \
    -DBRENMOOR_EDITOR=OFF -DBRENMOOR_BENCH=OFF \
    -DCMAKE_C_FLAGS="-fsanitize=thread" -DCMAKE_CXX_FLAGS="-fsanitize=thread" \
    -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=thread" > /dev/null
cmake --build build-tsan -j"$(nproc)" --target stage_data scripthost_tests brenmoor brenmoor-events
[ "${1:-}" = --build-only ] && exit 0

# The sanitizer's usual second of sleep at exit would run into the game's
# own deadline for ending, which then exits at once and skips the checks
# made at exit.
export TSAN_OPTIONS="halt_on_error=1 exitcode=66 second_deadlock_stack=1 atexit_sleep_ms=0"
# The instrumented game starts, draws and shuts down more slowly: every time
# limit of the cases is doubled (the waiting steps only wait longer; the
# limits that show something ends promptly stay tight enough to mean it).
export BRENMOOR_E2E_TIME_FACTOR=2
ctest --test-dir build-tsan -L scripthost --output-on-failure -j"$(nproc)" --timeout 180
