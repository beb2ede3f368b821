#!/usr/bin/env bash
# Sets up the machine, builds everything (tests and benchmarks included) and runs the whole test
# suite, each test on a virtual display of its own: scripts/test.sh [build folder] [extra cmake options...]
# Sanitizer build: scripts/test.sh build-asan -DLW_SANITIZE=ON
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build}"
shift || true
"$root/scripts/setup.sh" --tests
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLW_BUILD_TESTS=ON "$@"
cmake --build "$build"
cd "$build"
jobs=$(nproc)
# Each test process starts a virtual display (Xvfb) of its own: no test sees another's windows,
# focus or activation, so a failure is a failure and is not run again.
ctest --output-on-failure -j "$jobs" --timeout 600
