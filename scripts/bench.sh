#!/usr/bin/env bash
# Runs every benchmark program in <build dir>/bench on the generated business
# at full size and at a tenth of it, and prints their figures.
set -euo pipefail
dir="${1:-build-bench}/bench"
for scale in ${BRISKO_BENCH_SCALES:-1 0.1}; do
  for b in "$dir"/*_bench; do
    echo "== $(basename "$b") at scale $scale"
    BRISKO_BENCH_SCALE="$scale" "$b" --benchmark_counters_tabular=true
  done
done
