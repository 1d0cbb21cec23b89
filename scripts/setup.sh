#!/usr/bin/env bash
# Installs the Debian packages the machine lacks, for one of two uses:
#   bash scripts/setup.sh demo   what scripts/demo.sh builds: the libraries, the
#                                stand-ins and the demonstrations (no tests, no benchmarks);
#   bash scripts/setup.sh        (or "tests") the above and what the test suite, the
#                                sanitizer build, the fuzz targets and the benchmarks need.
# Required packages stop the script when they cannot be installed; the language
# toolchains of the bridge clients are optional (their tests then skip).
# One package a line, so that lists edited side by side merge cleanly.
set -euo pipefail

# The demonstration: the compiler and build tools, and the libraries the stand-ins
# are built over.
demo=(
  cmake
  g++
  make
  pkg-config
  libcairo2-dev        # the stand-in painter draws with cairo
  libpugixml-dev       # the stand-in XML service
  rapidjson-dev        # the stand-in JSON service
  libsqlite3-dev       # the stand-ins' database
  libmicrohttpd-dev    # the stand-in HTTP host's server
  libgnutls28-dev      # the server's TLS
  libcpp-httplib-dev   # the stand-in HTTP host's tests' and load's client
  libssl-dev           # the stand-in HTTP host's HTTPS
  libzint-dev          # the stand-in bar-code service's symbols
  ffmpeg               # draws the demonstration site's pictures and clips at build time
)

# The test suite, the sanitizer and 32-bit builds, the fuzz targets and the benchmarks.
tests=(
  libgtest-dev
  libgmock-dev
  libbenchmark-dev
  g++-multilib         # the 32-bit layout check
  clang                # the sanitizer build and the fuzz targets
  libclang-rt-14-dev   # clang's sanitizer and libFuzzer run-times
  llvm                 # llvm-symbolizer for the sanitizers' reports
  ccache               # keeps compiled objects between builds and checkouts
  mold                 # the faster linker
  locales              # a locale with a decimal comma for the writers' tests
  libexpat1-dev        # the writers' fuzz targets parse their output back
  libzbar-dev          # the bar code's tests read its pictures as a scanner does
  zbar-tools
  chromium             # the browser test, headless
  wrk                  # the HTTP host's load test
  zlib1g-dev           # the codec's benchmark peers
  liblz4-dev
  libdeflate-dev
  libzstd-dev
  libopencv-imgproc-dev  # the captcha warp's benchmark peer
  libicu-dev           # the masks' benchmark peer
  libre2-dev           # the URL routes' benchmark peer
  libabsl-dev          # the alias cache's benchmark peer
)
optional=(
  gfortran
  gnucobol3
  openjdk-17-jdk-headless
  mono-mcs
  mono-runtime
)

case "${1:-tests}" in
  demo) required=("${demo[@]}") optional=() ;;
  tests) required=("${demo[@]}" "${tests[@]}") ;;
  *) echo "usage: $0 [demo|tests]" >&2; exit 2 ;;
esac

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
  [ "${1:-tests}" = "tests" ] || return 0
  locale -a 2>/dev/null | grep -qiE '^de_DE\.utf-?8$' && return 0
  [ -f /etc/locale.gen ] || return 0
  echo "setup: generating the de_DE.UTF-8 locale"
  grep -q '^de_DE.UTF-8 UTF-8' /etc/locale.gen || echo 'de_DE.UTF-8 UTF-8' | $SUDO tee -a /etc/locale.gen >/dev/null
  $SUDO locale-gen >/dev/null
}

need=$(missing "${required[@]}")
want=$(missing "${optional[@]}")
if [ -z "$need" ] && [ -z "$want" ]; then
  decimal_comma_locale "${1:-tests}"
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
decimal_comma_locale "${1:-tests}"
