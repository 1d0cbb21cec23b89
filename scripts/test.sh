#!/usr/bin/env bash
# Builds and runs the whole test suite (what CI runs):
#   ci    GCC, warnings as errors: the suite;
#   asan  Clang with address and undefined-behaviour sanitizers and libFuzzer
#         instrumentation: the suite, then every fuzz target for a short time from a
#         copy of its seed corpus;
#   m32   the 32-bit layout check: compiles and links the libraries only (32-bit
#         programs cannot run on this kernel). It is built beside the fuzzing, at a
#         lower priority, so it uses the processors the fuzz targets leave idle.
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
  times >"$scratch/times.$$"
  cpu=$(awk 'END { t = 0; for (i = 1; i <= 2; i++) { split($i, p, "m"); sub("s", "", p[2]); t += p[1] * 60 + p[2] }
                   printf "%.1f\n", t }' "$scratch/times.$$")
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

# cache_stats <label>: the compiler cache's hits and misses since the last call.
cache_stats() {
  command -v ccache >/dev/null || return 0
  ccache --print-stats | awk -v label="$1" -F '\t' '
    $1 == "direct_cache_hit" || $1 == "preprocessed_cache_hit" { hits += $2 }
    $1 == "cache_miss" { misses = $2 }
    END { printf "== %s: compiler cache %d hits, %d misses\n", label, hits, misses }'
  ccache --zero-stats >/dev/null
}

build_and_test() {
  local preset=$1
  echo "== $preset"
  phase "$preset" configure configure "$preset"
  phase "$preset" build cmake --build --preset "$preset" -j "$njobs"
  cache_stats "$preset build"
  phase "$preset" test ctest --preset "$preset" -j "$njobs"
}

# Runs every fuzz target of the sanitizer build for fuzz_seconds from a copy of its
# seed corpus and the kinds' seeds for it (the corpus in the checkout stays as it is),
# njobs at a time.
fuzz_all() {
  local bin=build/asan/bin work=$scratch/fuzz failed=0 names=() pids=() name
  for src in fuzz/*_fuzz.cpp; do
    name=$(basename "$src" _fuzz.cpp)
    if [ ! -x "$bin/fuzz_$name" ]; then
      echo "fuzz: $bin/fuzz_$name was not built"
      failed=1
      continue
    fi
    mkdir -p "$work/$name/corpus" "$work/$name/artifacts"
    for seeds in "fuzz/corpus/$name" controls/*/tests/seeds/"$name" controls/*/*/tests/seeds/"$name"; do
      if [ -d "$seeds" ]; then cp -R "$seeds/." "$work/$name/corpus/"; fi
    done
    while [ "${#pids[@]}" -ge "$njobs" ]; do
      wait -n "${pids[@]}" || true
      local live=() pid
      for pid in "${pids[@]}"; do
        if kill -0 "$pid" 2>/dev/null; then live+=("$pid"); fi
      done
      pids=("${live[@]}")
    done
    (
      status=0
      "$bin/fuzz_$name" -max_total_time="$fuzz_seconds" -timeout=10 -print_final_stats=1 \
        -artifact_prefix="$work/$name/artifacts/" "$work/$name/corpus" >"$work/$name/log" 2>&1 || status=$?
      echo "$status" >"$work/$name/status"
    ) &
    pids+=($!)
    names+=("$name")
  done
  wait "${pids[@]}" || true
  for name in "${names[@]}"; do
    local status execs cov
    status=$(cat "$work/$name/status")
    execs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$work/$name/log" | grep -o '[0-9]*$' || echo "?")
    cov=$(grep -o 'cov: [0-9]*' "$work/$name/log" | tail -n 1 | grep -o '[0-9]*$' || echo "?")
    if [ "$status" -ne 0 ]; then
      echo "fuzz: $name FAILED (exit $status)"
      {
        echo "== fuzz: $name FAILED (exit $status); the end of its log:"
        tail -n 60 "$work/$name/log"
        for artifact in "$work/$name/artifacts"/*; do
          [ -e "$artifact" ] || continue
          mkdir -p build/asan/fuzz-artifacts
          cp "$artifact" build/asan/fuzz-artifacts/
          echo "fuzz: input kept in build/asan/fuzz-artifacts/$(basename "$artifact"), base64:"
          head -c 4096 "$artifact" | base64 -w 0
          echo
        done
      } >>"$scratch/fuzz-failures"
      failed=1
    else
      printf 'fuzz: %-20s %10s runs, cov %s\n' "$name" "$execs" "$cov"
    fi
  done
  return "$failed"
}

# The 32-bit layout check, in the background at a lower priority. It writes its exit
# status, wall time, CPU time (user + sys of its children) and end time to a file; it is
# waited for after the fuzzing.
m32_check() {
  local start status=0
  start=$(date +%s.%N)
  configure m32 && cmake --build --preset m32 -j "$njobs" || status=$?
  cpu_now
  printf '%s %s %s %s\n' "$status" "$(elapsed "$start")" "$cpu" "$(date +%s.%N)" >"$scratch/m32.result"
}

build_and_test ci
build_and_test asan
echo "== m32: 32-bit layout check, beside the fuzzing (log: build/m32.log)"
mkdir -p build
nice -n 10 bash -c "$(declare -f configure elapsed cpu_now m32_check); scratch=$scratch njobs=$njobs m32_check" \
  >build/m32.log 2>&1 &
m32_pid=$!

echo "== asan fuzz (${fuzz_seconds} s per target, $njobs at a time)"
fuzz_start=$(date +%s.%N)
cpu_now
fuzz_before=$cpu
fuzz_status=0
fuzz_all || fuzz_status=$?
fuzz_wall=$(elapsed "$fuzz_start")
fuzz_end=$(date +%s.%N)
cpu_now
fuzz_cpu=$(awk -v a="$fuzz_before" -v b="$cpu" 'BEGIN { printf "%.1f\n", b - a }')

wait "$m32_pid" || true
m32_status=1 m32_wall=? m32_cpu=0 m32_end=0
if [ -f "$scratch/m32.result" ]; then read -r m32_status m32_wall m32_cpu m32_end <"$scratch/m32.result"; fi
# A child's CPU time joins this shell's count when it ends: the fuzzing's figure holds
# the m32 build's when that ended first.
fuzz_cpu=$(awk -v f="$fuzz_cpu" -v m="$m32_cpu" -v me="$m32_end" -v fe="$fuzz_end" \
  'BEGIN { printf "%.1f\n", (me > 0 && me < fe) ? f - m : f }')
timings+=("$(printf '%-6s %-10s %8s %8s' asan fuzz "$fuzz_wall" "$fuzz_cpu")")
echo "== asan fuzz: $fuzz_wall s wall, $fuzz_cpu s CPU"
timings+=("$(printf '%-6s %-10s %8s %8s' m32 build "$m32_wall" "$m32_cpu")")
echo "== m32 configure and build: $m32_wall s wall, $m32_cpu s CPU"
cache_stats "m32 build"
if [ "$fuzz_status" -ne 0 ]; then
  echo "== asan fuzz FAILED"
fi
if [ "$m32_status" -ne 0 ]; then
  echo "== m32 build FAILED (exit $m32_status); its log:"
  cat build/m32.log
fi
print_times
# A failure's details come last, where a reader of the output's end finds them.
if [ -f "$scratch/fuzz-failures" ]; then cat "$scratch/fuzz-failures"; fi
if [ "$fuzz_status" -ne 0 ]; then exit "$fuzz_status"; fi
if [ "$m32_status" -ne 0 ]; then exit "$m32_status"; fi
echo "32-bit layout check build: compiled with its layout assertions and linked"
