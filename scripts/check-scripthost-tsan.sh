#!/bin/bash
# Runs the script-host tests (unit tests and the end-to-end cases of the real
# game) in a ThreadSanitizer build of their own, build-tsan/. Any data race or
# lock misuse ends the game with a report and fails the case.
set -euo pipefail
cd "$(dirname "$0")/.."

cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DBRENMOOR_EDITOR=OFF -DBRENMOOR_BENCH=OFF \
    -DCMAKE_C_FLAGS="-fsanitize=thread" -DCMAKE_CXX_FLAGS="-fsanitize=thread" \
    -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=thread" > /dev/null
cmake --build build-tsan -j"$(nproc)" --target stage_data scripthost_tests brenmoor brenmoor-events

export TSAN_OPTIONS="halt_on_error=1 exitcode=66 second_deadlock_stack=1 suppressions=$PWD/tests/scripthost/tsan.supp"
ctest --test-dir build-tsan -L scripthost --output-on-failure -j"$(nproc)" --timeout 180
