#!/bin/bash
# Installs what is missing, builds, stages the run directory and starts the
# windowed game in it (under a virtual X server when no display is set).
set -euo pipefail
cd "$(dirname "$0")"
./scripts/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release
cmake --build build -j"$(nproc)"
exec ./scripts/start-game.sh build/run
