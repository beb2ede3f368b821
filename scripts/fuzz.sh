#!/usr/bin/env bash
# Builds the libFuzzer targets of fuzz/ with clang in their own build folder and runs every target
# for the given seconds, as many at once as there are cores, then prints a table of targets, runs
# and findings:   scripts/fuzz.sh [seconds per target, default 60] [target names...]
# Each run stops at its first crash, sanitizer report, input slower than 1 s (-timeout=1) or
# memory beyond 2 GB (-rss_limit_mb=2048), or a single allocation beyond the target's own bound (the
# GIS target's is what the import's reader process may map); the input that did it is kept in
# build-fuzz/fuzz/findings/<target>/ (the previous run's in findings-previous/) and the run's output in build-fuzz/fuzz/logs/<target>.log.
# Inputs that reached new code are kept in build-fuzz/fuzz/corpus/<target>/ for the next run.
# LW_FUZZ_BUILD picks another build folder, LW_FUZZ_JOBS the number of runs at once.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
seconds="${1:-60}"
shift || true
build="${LW_FUZZ_BUILD:-$root/build-fuzz}"
jobs="${LW_FUZZ_JOBS:-$(nproc)}"

"$root/scripts/setup.sh" --fuzz
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLW_BUILD_TESTS=OFF -DLW_FUZZ=ON >/dev/null
out="$build/fuzz"
targets=("$@")
# Only the targets named, when some are, and the seeds.
if [ ${#targets[@]} -eq 0 ]; then
  cmake --build "$build" --target fuzz_all
else
  cmake --build "$build" --target fuzz_seeds $(printf 'fuzz_%s ' "${targets[@]}")
fi
if [ ${#targets[@]} -eq 0 ]; then
  for dir in "$out"/seeds/*/; do targets+=("$(basename "$dir")"); done
fi
mkdir -p "$out/logs"

run_one() {
  local t="$1"
  # The findings of the target's previous run move aside, so the table shows this run's alone.
  rm -rf "$out/findings-previous/$t"
  mkdir -p "$out/findings-previous"
  if [ -d "$out/findings/$t" ]; then mv "$out/findings/$t" "$out/findings-previous/$t"; fi
  mkdir -p "$out/corpus/$t" "$out/findings/$t"
  # The seeds folder is read only; new inputs go to the corpus folder, listed first. A target with a
  # dictionary (fuzz/<target>.dict) is given it.
  local dict=()
  if [ -f "$root/fuzz/$t.dict" ]; then dict=(-dict="$root/fuzz/$t.dict"); fi
  ASAN_OPTIONS="${ASAN_OPTIONS:-abort_on_error=1}" UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1}" \
    LSAN_OPTIONS="${LSAN_OPTIONS:-suppressions=$root/fuzz/lsan-suppressions.txt}" \
    "$out/$t" "${dict[@]}" -max_total_time="$seconds" -timeout=1 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="$out/findings/$t/" "$out/corpus/$t" "$out/seeds/$t" >"$out/logs/$t.log" 2>&1 || true
}
export -f run_one
export out seconds root

echo "Running ${#targets[@]} targets for ${seconds} s each, ${jobs} at once..."
printf '%s\n' "${targets[@]}" | xargs -P "$jobs" -I{} bash -c 'run_one {}'

printf '\n%-18s %12s %9s  %s\n' "target" "runs" "findings" "kept inputs"
total=0
for t in "${targets[@]}"; do
  log="$out/logs/$t.log"
  runs=$(grep -o 'stat::number_of_executed_units: [0-9]*' "$log" | grep -o '[0-9]*$' | tail -1 || true)
  # A run that stopped at a finding prints no final statistics; its last status line counts.
  if [ -z "$runs" ]; then runs=$(grep -o '^#[0-9]*' "$log" | tr -d '#' | sort -n | tail -1 || true); fi
  found=$(grep -c -E '^(==[0-9]+==ERROR|SUMMARY: |.*runtime error:|ALARM: working on the last Unit|==[0-9]+== ERROR: libFuzzer)' "$log" || true)
  artifacts=$(find "$out/findings/$t" -type f | wc -l)
  findings=$(( found > 0 || artifacts > 0 ? (artifacts > 0 ? artifacts : 1) : 0 ))
  total=$((total + findings))
  printf '%-18s %12s %9s  %s\n' "$t" "${runs:-0}" "$findings" "$(find "$out/findings/$t" -type f -printf '%f ' | head -c 80)"
done
echo
if [ "$total" -gt 0 ]; then
  echo "$total finding(s): reproduce one with <build>/fuzz/<target> <input>; logs in $out/logs/"
  exit 1
fi
echo "No findings."
