#!/usr/bin/env bash
# Builds the demonstrations (qzdemo, qzdemo_engine, qzdemo_request) and the stand-in HTTP
# host (qzhttphost) with the runtime modules they load, runs the demonstrations (one line
# each; their whole output with QZ_DEMO_VERBOSE=1), then serves the demonstration page
# on 127.0.0.1 until Ctrl-C: open the address it prints in a browser.
#
# Settings (environment):
#   QZ_JOBS          parallel jobs of the build (default: the number of processors)
#   QZ_DEMO_VERBOSE  1: show the build and the demonstrations' whole output
#   QZ_DEMO_SERVE    0: do not serve the page (the script ends after the demonstrations)
#   QZ_DEMO_PORT     the port the page is served on (default 0: a free port)
set -euo pipefail
cd "$(dirname "$0")/.."
verbose=${QZ_DEMO_VERBOSE:-0}
logs=build/dev/demo-logs
bash scripts/setup.sh
njobs=${QZ_JOBS:-$(nproc)}
echo "Building the demonstrations and the HTTP host (build/dev)..."
mkdir -p build/dev
if [ "$verbose" = "1" ]; then
  cmake --preset dev
  cmake --build --preset dev -j "$njobs" --target qzdemo qzdemo_engine qzdemo_request qzhttphost
else
  if ! { cmake --preset dev && cmake --build --preset dev -j "$njobs" \
           --target qzdemo qzdemo_engine qzdemo_request qzhttphost; } >build/dev/demo-build.log 2>&1; then
    tail -n 30 build/dev/demo-build.log
    echo "The build failed; its whole output is in build/dev/demo-build.log."
    exit 1
  fi
fi
mkdir -p "$logs"

# Each demonstration: one line saying what it shows, its whole output in its log.
run() {
  local name=$1 what=$2
  if [ "$verbose" = "1" ]; then
    echo
    "./build/dev/bin/$name"
    return
  fi
  if "./build/dev/bin/$name" >"$logs/$name.txt" 2>&1; then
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
run qzdemo_request "one request: posted values, AJAX answer, saved state"

if [ "${QZ_DEMO_SERVE:-1}" = "0" ]; then
  exit 0
fi
echo
echo "Serving the demonstration page: one control of every built kind, each answered by"
echo "the module. Open the address below in a browser on this machine (from another"
echo "machine: ssh -L <port>:127.0.0.1:<port> <this machine>, then the same address)."
echo "Ctrl-C stops it."
exec ./build/dev/bin/qzhttphost --port "${QZ_DEMO_PORT:-0}"
