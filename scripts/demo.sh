#!/usr/bin/env bash
# Builds the libraries and the stand-in host, then runs the demonstration.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake --preset dev >/dev/null
cmake --build --preset dev -j "$(nproc)" --target qzdemo qzdemo_engine qzdemo_request
./build/dev/bin/qzdemo
echo
./build/dev/bin/qzdemo_engine
echo
./build/dev/bin/qzdemo_request
