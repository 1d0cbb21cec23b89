#!/usr/bin/env bash
# Installs what the build, the tests and the benchmarks need and the machine lacks.
# Required packages stop the script when they cannot be installed; the language
# toolchains of the bridge clients are optional (their tests then skip).
# clang with its sanitizer and libFuzzer run-times (libclang-rt-14-dev) and
# llvm-symbolizer build and report the sanitizer build; ccache keeps compiled objects
# between builds and checkouts; mold links; RE2 is the URL routes' benchmark peer;
# OpenCV's image processing is the captcha warp's.
# cpp-httplib serves the stand-in HTTP host; headless Chromium runs its browser test;
# wrk puts its load on it.
set -euo pipefail

required=(cmake g++ make pkg-config libgtest-dev libgmock-dev libbenchmark-dev g++-multilib
          zlib1g-dev liblz4-dev libdeflate-dev libzstd-dev libopencv-imgproc-dev rapidjson-dev libpugixml-dev locales libexpat1-dev libicu-dev
          libcairo2-dev libre2-dev libsqlite3-dev libabsl-dev
          clang libclang-rt-14-dev llvm ccache mold libcpp-httplib-dev chromium wrk)
required+=(libzint-dev libzbar-dev zbar-tools)  # the stand-in bar-code service draws with libzint; its tests scan with zbar
optional=(gfortran gnucobol3 openjdk-17-jdk-headless mono-mcs mono-runtime)

missing() {
  local out=()
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || out+=("$p")
  done
  echo "${out[@]:-}"
}

if [ "$(id -u)" -ne 0 ]; then SUDO=sudo; else SUDO=; fi

# A locale with a decimal comma: the writers' tests check that numbers ignore the
# process locale.
decimal_comma_locale() {
  locale -a 2>/dev/null | grep -qiE '^de_DE\.utf-?8$' && return 0
  [ -f /etc/locale.gen ] || return 0
  echo "setup: generating the de_DE.UTF-8 locale"
  grep -q '^de_DE.UTF-8 UTF-8' /etc/locale.gen || echo 'de_DE.UTF-8 UTF-8' | $SUDO tee -a /etc/locale.gen >/dev/null
  $SUDO locale-gen >/dev/null
}

need=$(missing "${required[@]}")
want=$(missing "${optional[@]}")
if [ -z "$need" ] && [ -z "$want" ]; then
  decimal_comma_locale
  exit 0
fi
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
decimal_comma_locale
