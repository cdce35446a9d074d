#!/bin/sh
# Configures and builds the 32-bit module, hostsim and the tests in build/.
set -eu
cd "$(dirname "$0")/.."
JOBS=${JOBS:-$(nproc)}
GEN=""
command -v ninja >/dev/null 2>&1 && GEN="-G Ninja"
cmake -S . -B build $GEN -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$JOBS"
