#!/usr/bin/env bash
# Installs what the build, the tests and the benchmarks need and the machine lacks.
# Required packages stop the script when they cannot be installed; the language
# toolchains of the bridge clients are optional (their tests then skip).
set -euo pipefail

required=(cmake g++ make pkg-config libgtest-dev libgmock-dev libbenchmark-dev g++-multilib
          zlib1g-dev liblz4-dev rapidjson-dev libpugixml-dev libcairo2-dev)
optional=(gfortran gnucobol3 openjdk-17-jdk-headless mono-mcs mono-runtime clang)

missing() {
  local out=()
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || out+=("$p")
  done
  echo "${out[@]:-}"
}

need=$(missing "${required[@]}")
want=$(missing "${optional[@]}")
if [ -z "$need" ] && [ -z "$want" ]; then
  exit 0
fi
if [ "$(id -u)" -ne 0 ]; then SUDO=sudo; else SUDO=; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
if [ -n "$need" ]; then
  echo "setup: installing $need"
  # shellcheck disable=SC2086
  $SUDO apt-get install -y -qq $need
fi
for p in $want; do
  echo "setup: installing optional $p"
  $SUDO apt-get install -y -qq "$p" || echo "setup: $p could not be installed; the tests that need it will be skipped"
done
