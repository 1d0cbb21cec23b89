#!/usr/bin/env bash
# Builds and runs the whole test suite: the normal build with warnings as errors,
# the sanitizer build (address, undefined behaviour), and the 32-bit layout check
# build (compiles and links only: 32-bit programs cannot run on this kernel).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
jobs=$(nproc)

for preset in ci asan; do
  echo "== build and test: $preset"
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$jobs"
  ctest --preset "$preset" -j "$jobs"
done

echo "== 32-bit layout check build"
cmake --preset m32 >/dev/null
cmake --build --preset m32 -j "$jobs"
echo "32-bit layout check build: compiled with its layout assertions"
