#!/usr/bin/env bash
# Sets up the machine, builds everything (tests and benchmarks included) and runs the whole test
# suite, each test on a virtual display of its own: scripts/test.sh [build folder] [extra cmake options...]
# Sanitizer build: scripts/test.sh build-asan -DLW_SANITIZE=ON
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build}"
shift || true
"$root/scripts/setup.sh" --tests
# A warning fails this build (precompiled headers on, as everywhere); the options given after the
# build folder come last, so a sanitizer build can still name its own.
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLW_BUILD_TESTS=ON -DLW_WERROR=ON "$@"
cmake --build "$build"
build="$(cd "$build" && pwd)"
# The program's folder as the build made it (every file with its size and time), taken once the
# build is whole: no test may add, change or remove a file there, so that every later start from it
# (a journey, a benchmark, a person's first start) is a first start.
program_files() { (cd "$build/bin" && find . \( -type f -o -type l \) -printf '%p %s %T@\n' | LC_ALL=C sort); }
as_built="$(mktemp)"
trap 'rm -f "$as_built"' EXIT
program_files > "$as_built"
cd "$build"
# A test spends much of its time waiting on its own display (the display starting, a window
# settling, a frame read back), so two tests a core keep the processors busy; fewer where memory is
# short (a test and its display take up to about half a gigabyte), never fewer than the cores.
cores=$(nproc)
jobs=$(( cores * 2 ))
memory_jobs=$(( $(awk '/^MemAvailable:/ {print $2}' /proc/meminfo) / (512 * 1024) ))
if [ "$memory_jobs" -lt "$jobs" ]; then jobs=$memory_jobs; fi
if [ "$jobs" -lt "$cores" ]; then jobs=$cores; fi
# Each test process starts a virtual display (Xvfb) of its own: no test sees another's windows,
# focus or activation, so a failure is a failure and is not run again.
status=0
ctest --output-on-failure -j "$jobs" --timeout 600 || status=$?
touched="$(program_files | LC_ALL=C comm -3 "$as_built" - | awk '{print $1}' | LC_ALL=C sort -u)"
if [ -n "$touched" ]; then
  echo "The tests wrote into the program's folder $build/bin (files new, changed or gone since the build):"
  echo "$touched"
  status=1
fi
exit "$status"
