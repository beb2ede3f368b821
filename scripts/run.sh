#!/usr/bin/env bash
# Sets up the machine, builds landweaver and starts it: scripts/run.sh [build folder]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build}"
"$root/scripts/setup.sh"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLW_BUILD_TESTS=OFF
cmake --build "$build" --target landweaver all
exec "$build/bin/landweaver"
