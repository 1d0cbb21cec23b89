#!/usr/bin/env bash
# Builds the three demonstrations of the dev configuration (qzdemo, qzdemo_engine,
# qzdemo_request) with the runtime modules they load (the five libraries and the
# stand-ins), then runs them one after the other.
#
# Settings (environment):
#   QZ_JOBS   parallel jobs of the build (default: the number of processors)
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
njobs=${QZ_JOBS:-$(nproc)}
cmake --preset dev >/dev/null
cmake --build --preset dev -j "$njobs" --target qzdemo qzdemo_engine qzdemo_request
./build/dev/bin/qzdemo
echo
./build/dev/bin/qzdemo_engine
echo
./build/dev/bin/qzdemo_request
