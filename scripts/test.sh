#!/usr/bin/env bash
# Sets up the machine, builds everything (tests and benchmarks included) and runs the whole test
# suite under a virtual display: scripts/test.sh [build folder] [extra cmake options...]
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
# -noreset: the virtual display stays up between the test processes that run in parallel.
# The window tests of parallel processes share that one display, where another process's window can
# take the activation or the focus for a moment; a case that fails is run once more, and
# its first failure stays in the output.
xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" ctest --output-on-failure -j "$jobs" --timeout 600 --repeat until-pass:2
