#!/usr/bin/env bash
# Installs what the demonstration needs (scripts/setup.sh demo), builds the demonstrations
# (qzdemo, qzdemo_engine, qzdemo_request) and the stand-in HTTP host (qzhttphost) with the
# runtime modules they load (the demo preset, build/demo), showing one line per finished
# part of the build, runs the demonstrations (one line each; their whole output with
# QZ_DEMO_VERBOSE=1), then serves the demonstration page on 127.0.0.1 until Ctrl-C: open
# the address it prints in a browser.
#
# Settings (environment):
#   QZ_JOBS          parallel jobs of the build (default: the number of processors)
#   QZ_DEMO_VERBOSE  1: show the build and the demonstrations' whole output
#   QZ_DEMO_SERVE    0: do not serve the page (the script ends after the demonstrations)
#   QZ_DEMO_PORT     the port the page is served on (default 0: a free port)
set -euo pipefail
cd "$(dirname "$0")/.."
verbose=${QZ_DEMO_VERBOSE:-0}
build=build/demo
logs=$build/demo-logs
bash scripts/setup.sh demo
njobs=${QZ_JOBS:-$(nproc)}
echo "Building the libraries, the stand-ins, the demonstrations and the HTTP host"
echo "($build, $njobs jobs; a first build takes several minutes, its log is $build/demo-build.log):"
mkdir -p "$build"
start=$SECONDS
if [ "$verbose" = "1" ]; then
  cmake --preset demo
  cmake --build --preset demo -j "$njobs" --target qz_demonstrations
else
  # The build's progress: a line for each finished part and, between them, one at every
  # further 5 % of the compilation, each with the time since the build began.
  progress() {
    local line pct last=-5
    while IFS= read -r line; do
      [[ $line =~ ^\[\ *([0-9]+)%\]\ (Built\ target|Building)\ (.*)$ ]] || continue
      pct=${BASH_REMATCH[1]}
      if [ "${BASH_REMATCH[2]}" = "Building" ]; then
        [ "$pct" -ge $((last + 5)) ] || continue
        line=${BASH_REMATCH[3]##*/}
        line="compiling ${line%.o}"
      else
        line="built ${BASH_REMATCH[3]}"
      fi
      last=$pct
      printf '  [%3d%%] %2d:%02d  %s\n' "$pct" $(((SECONDS - start) / 60)) $(((SECONDS - start) % 60)) "$line"
    done
  }
  if ! { cmake --preset demo && cmake --build --preset demo -j "$njobs" --target qz_demonstrations; } 2>&1 |
       tee "$build/demo-build.log" |
       progress; then
    tail -n 30 "$build/demo-build.log"
    echo "The build failed; its whole output is in $build/demo-build.log."
    exit 1
  fi
fi
echo "Built in $(( (SECONDS - start) / 60 )) min $(( (SECONDS - start) % 60 )) s."
mkdir -p "$logs"

# Each demonstration: one line saying what it shows, its whole output in its log.
run() {
  local name=$1 what=$2
  if [ "$verbose" = "1" ]; then
    echo
    "./$build/bin/$name"
    return
  fi
  if "./$build/bin/$name" >"$logs/$name.txt" 2>&1; then
    printf '  %-15s ok      %s (%s)\n' "$name" "$what" "$logs/$name.txt"
  else
    printf '  %-15s FAILED  %s\n' "$name" "$what"
    tail -n 20 "$logs/$name.txt"
    exit 1
  fi
}
echo "Demonstrations (QZ_DEMO_VERBOSE=1 shows their whole output):"
run qzdemo "the module loaded by file name as the host loads it"
run qzdemo_engine "a page made inside the page engine"
run qzdemo_request "one request from inside the module: posted values, AJAX answer, saved state"

if [ "${QZ_DEMO_SERVE:-1}" = "0" ]; then
  exit 0
fi
echo
echo "Serving the demonstration page: one control of every built kind, each answered by"
echo "the module. Open the address below in a browser on this machine (from another"
echo "machine: ssh -L <port>:127.0.0.1:<port> <this machine>, then the same address)."
echo "Ctrl-C stops it."
exec "./$build/bin/qzhttphost" --port "${QZ_DEMO_PORT:-0}"
