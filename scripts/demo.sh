#!/usr/bin/env bash
# Builds the three demonstrations of the dev configuration (qzdemo, qzdemo_engine,
# qzdemo_request) and the stand-in HTTP host (qzhttphost) with the runtime modules they
# load (the five libraries and the stand-ins), runs the demonstrations one after the
# other, then serves the demonstration page on 127.0.0.1 until Ctrl-C: open the address
# it prints in a browser and post values to the page's controls.
#
# Settings (environment):
#   QZ_JOBS         parallel jobs of the build (default: the number of processors)
#   QZ_DEMO_SERVE   0: do not serve the page (the script ends after the demonstrations)
#   QZ_DEMO_PORT    the port the page is served on (default 0: a free port)
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
njobs=${QZ_JOBS:-$(nproc)}
cmake --preset dev >/dev/null
cmake --build --preset dev -j "$njobs" --target qzdemo qzdemo_engine qzdemo_request qzhttphost
./build/dev/bin/qzdemo
echo
./build/dev/bin/qzdemo_engine
echo
./build/dev/bin/qzdemo_request
if [ "${QZ_DEMO_SERVE:-1}" = "0" ]; then
  exit 0
fi
echo
echo "Serving the demonstration page; open the address below in a browser (Ctrl-C stops)."
exec ./build/dev/bin/qzhttphost --port "${QZ_DEMO_PORT:-0}"
