#!/usr/bin/env bash
# Runs every benchmark program in <build dir>/bench and prints its figures.
set -euo pipefail
dir="${1:-build-bench}/bench"
for b in "$dir"/*_bench; do
  echo "== $(basename "$b")"
  "$b" --benchmark_counters_tabular=true
done
