#!/usr/bin/env bash
# Builds and runs the whole test suite (what CI runs):
#   ci    GCC, warnings as errors: the suite;
#   asan  Clang with address and undefined-behaviour sanitizers and libFuzzer
#         instrumentation: the suite, then every fuzz target for a short time from a
#         copy of its seed corpus;
#   m32   the 32-bit layout check: compiles and links the libraries only (32-bit
#         programs cannot run on this kernel).
# Prints the wall time of every phase and, at the end, the wall and CPU time of the run.
#
# Settings (environment):
#   QZ_JOBS           parallel jobs (default: the number of processors)
#   QZ_FUZZ_SECONDS   time given to each fuzz target (default 15)
#   CCACHE_DIR        the compiler cache (default: ccache's own, ~/.cache/ccache)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
run_start=$(date +%s.%N)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

bash scripts/setup.sh
njobs=${QZ_JOBS:-$(nproc)}
fuzz_seconds=${QZ_FUZZ_SECONDS:-15}

# The cache settings are also given to every compile by the build itself
# (cmake/QzOptions.cmake); here they serve the cache statistics below.
export CCACHE_BASEDIR="$root" CCACHE_NOHASHDIR=true CCACHE_COMPILERCHECK=content
if command -v ccache >/dev/null; then ccache --zero-stats >/dev/null; fi

# cpu_now: sets cpu to the CPU seconds (user + sys) of every finished child of this
# shell, from bash's times (which must run in this shell: in a subshell it would count
# only the subshell's own children).
cpu_now() {
  times >"$scratch/times"
  cpu=$(awk 'END { t = 0; for (i = 1; i <= 2; i++) { split($i, p, "m"); sub("s", "", p[2]); t += p[1] * 60 + p[2] }
                   printf "%.1f\n", t }' "$scratch/times")
}
elapsed() { awk -v a="$1" -v b="$(date +%s.%N)" 'BEGIN { printf "%.1f\n", b - a }'; }

timings=()
print_times() {
  echo "== times (seconds; CPU = user + sys of every process started)"
  printf '%-6s %-10s %8s %8s\n' build phase wall cpu
  printf '%s\n' "${timings[@]}"
  cpu_now
  printf 'total: %s s wall, %s s CPU (%d jobs)\n' "$(elapsed "$run_start")" "$cpu" "$njobs"
}

# phase <build> <phase> <command...>: runs the command and records its wall time and
# the CPU time (user + sys) of everything it started.
phase() {
  local build=$1 name=$2; shift 2
  local start before wall used status=0
  start=$(date +%s.%N)
  cpu_now
  before=$cpu
  "$@" || status=$?
  wall=$(elapsed "$start")
  cpu_now
  used=$(awk -v a="$before" -v b="$cpu" 'BEGIN { printf "%.1f\n", b - a }')
  timings+=("$(printf '%-6s %-10s %8s %8s' "$build" "$name" "$wall" "$used")")
  echo "== $build $name: $wall s wall, $used s CPU"
  if [ "$status" -ne 0 ]; then
    echo "== $build $name FAILED (exit $status)"
    print_times
    exit "$status"
  fi
}

configure() { cmake --preset "$1" >/dev/null; }

build_and_test() {
  local preset=$1
  echo "== $preset"
  phase "$preset" configure configure "$preset"
  phase "$preset" build cmake --build --preset "$preset" -j "$njobs"
  phase "$preset" test ctest --preset "$preset" -j "$njobs"
}

# Runs every fuzz target of the sanitizer build for fuzz_seconds from a copy of its
# seed corpus (the corpus in the checkout stays as it is), njobs at a time.
fuzz_all() {
  local bin=build/asan/bin work=$scratch/fuzz failed=0 names=() name
  for src in fuzz/*_fuzz.cpp; do
    name=$(basename "$src" _fuzz.cpp)
    if [ ! -x "$bin/fuzz_$name" ]; then
      echo "fuzz: $bin/fuzz_$name was not built"
      failed=1
      continue
    fi
    mkdir -p "$work/$name/corpus" "$work/$name/artifacts"
    if [ -d "fuzz/corpus/$name" ]; then cp -R "fuzz/corpus/$name/." "$work/$name/corpus/"; fi
    while [ "$(jobs -rp | wc -l)" -ge "$njobs" ]; do wait -n || true; done
    (
      status=0
      "$bin/fuzz_$name" -max_total_time="$fuzz_seconds" -timeout=10 -print_final_stats=1 \
        -artifact_prefix="$work/$name/artifacts/" "$work/$name/corpus" >"$work/$name/log" 2>&1 || status=$?
      echo "$status" >"$work/$name/status"
    ) &
    names+=("$name")
  done
  wait
  for name in "${names[@]}"; do
    local status execs cov
    status=$(cat "$work/$name/status")
    execs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$work/$name/log" | grep -o '[0-9]*$' || echo "?")
    cov=$(grep -o 'cov: [0-9]*' "$work/$name/log" | tail -n 1 | grep -o '[0-9]*$' || echo "?")
    if [ "$status" -ne 0 ]; then
      echo "fuzz: $name FAILED (exit $status)"
      tail -n 60 "$work/$name/log"
      for artifact in "$work/$name/artifacts"/*; do
        [ -e "$artifact" ] || continue
        mkdir -p build/asan/fuzz-artifacts
        cp "$artifact" build/asan/fuzz-artifacts/
        echo "fuzz: input kept in build/asan/fuzz-artifacts/$(basename "$artifact")"
      done
      failed=1
    else
      printf 'fuzz: %-20s %10s runs, cov %s\n' "$name" "$execs" "$cov"
    fi
  done
  return "$failed"
}

build_and_test ci
build_and_test asan
echo "== asan fuzz (${fuzz_seconds} s per target, $njobs at a time)"
phase asan fuzz fuzz_all

echo "== m32: 32-bit layout check"
phase m32 configure configure m32
phase m32 build cmake --build --preset m32 -j "$njobs"
echo "32-bit layout check build: compiled with its layout assertions and linked"

if command -v ccache >/dev/null; then
  echo "== compiler cache"
  ccache --show-stats | grep -E 'Hits|Misses|Cache size' || true
fi
print_times
