#!/bin/sh
# Builds and runs every test: the 32-bit build, the 32-bit build under
# AddressSanitizer and UndefinedBehaviorSanitizer, and the x86-64 core under
# ThreadSanitizer (job loop and semaphore tests).
set -eu
ROOT=$(cd "$(dirname "$0")/.." && pwd)
cd "$ROOT"
JOBS=${JOBS:-$(nproc)}
GEN=""
command -v ninja >/dev/null 2>&1 && GEN="-G Ninja"

echo "== 32-bit build"
sh tools/build.sh
ctest --test-dir build -j "$JOBS" --output-on-failure --timeout 300

echo "== 32-bit build with AddressSanitizer and UndefinedBehaviorSanitizer"
cmake -S . -B build-asan $GEN -DCMAKE_BUILD_TYPE=Debug -DZZ_SANITIZE=address,undefined -DZZ_BENCH=OFF >/dev/null
cmake --build build-asan -j "$JOBS"
ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    ctest --test-dir build-asan -j "$JOBS" --output-on-failure --timeout 300

echo "== x86-64 core with ThreadSanitizer"
cmake -S . -B build-tsan $GEN -DCMAKE_BUILD_TYPE=Debug -DZZ_M32=OFF -DZZ_SANITIZE=thread >/dev/null
cmake --build build-tsan -j "$JOBS" --target test_core
TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 \
    ctest --test-dir build-tsan -j "$JOBS" --output-on-failure --timeout 300 -R '^(JobLoop|TimedSem|ThreadMan)\.'
