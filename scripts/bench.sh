#!/usr/bin/env bash
# Runs every benchmark program in <build dir>/bench and prints its figures.
# Those that work on the generated business run at full size and at a tenth
# of it (BRISKO_BENCH_SCALES to choose others); the rest once.
set -euo pipefail
dir="${1:-build-bench}/bench"
src="$(dirname "$0")/../bench"
for b in "$dir"/*_bench; do
  name="$(basename "$b")"
  if grep -q 'benchScale()' "$src/$name.cpp" 2>/dev/null; then
    for scale in ${BRISKO_BENCH_SCALES:-1 0.1}; do
      echo "== $name at scale $scale"
      BRISKO_BENCH_SCALE="$scale" "$b" --benchmark_counters_tabular=true
    done
  else
    echo "== $name"
    "$b" --benchmark_counters_tabular=true
  fi
done
