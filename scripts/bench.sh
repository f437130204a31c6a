#!/usr/bin/env bash
# Runs every benchmark program in <build dir>/bench and prints its figures.
# Those that work on the generated business run at full size and at a tenth
# of it (BRISKO_BENCH_SCALES to choose others); the rest once. Then the
# browser benchmarks (web/bench) in Chromium against the program built
# there, on a data folder holding the generated business at each scale.
set -euo pipefail
build="$(cd "${1:-build-bench}" && pwd)"
dir="$build/bench"
root="$(cd "$(dirname "$0")/.." && pwd)"
src="$root/bench"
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

folder=""
trap '[[ -z "$folder" ]] || rm -rf "$folder"' EXIT
for scale in ${BRISKO_BENCH_SCALES:-1 0.1}; do
  echo "== browser benchmarks at scale $scale"
  folder="$(mktemp -d -t brisko-browser-bench-XXXXXX)"
  "$dir/brisko_generate" --into "$folder" 42 "$scale"
  (cd "$root/web" && BRISKO_BINARY="$build/brisko" BRISKO_BENCH_DATA="$folder" \
    node_modules/.bin/playwright test --config bench/playwright.config.ts)
  rm -rf "$folder"
  folder=""
done
