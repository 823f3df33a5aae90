#!/usr/bin/env bash
# ./build.sh test   install what is missing, build, run every test
# ./build.sh demo   install what is missing, build, run the main job
# ./build.sh bench  install what is missing, build, run the benchmarks
# Extra variables: BUILD_DIR (default build), CMAKE_ARGS (passed to the configure step).
set -euo pipefail
cd "$(dirname "$0")"

PACKAGES=(build-essential cmake ninja-build pkg-config locales libgtest-dev libgmock-dev libbenchmark-dev
          libtinyxml-dev libfftw3-dev juce-modules-source libsndfile1-dev
          libcairo2-dev libfreetype-dev libstb-dev fonts-roboto fonts-dejavu-core)

install_missing() {
  local missing=()
  for p in "${PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  local sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  $sudo env DEBIAN_FRONTEND=noninteractive apt-get update -qq
  $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

# Tests that check numbers in text under a decimal-comma locale need one installed.
ensure_test_locale() {
  locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$' && return 0
  local sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  $sudo localedef -i de_DE -f UTF-8 de_DE.UTF-8 || echo "Could not make the de_DE.UTF-8 locale; its tests will be skipped."
}

BUILD_DIR=${BUILD_DIR:-build}
JOBS=${JOBS:-$(nproc)}

configure_and_build() {
  local generator=()
  command -v ninja >/dev/null && generator=(-G Ninja)
  if [ ! -f "$BUILD_DIR/CMakeCache.txt" ]; then
    # shellcheck disable=SC2086
    cmake -S . -B "$BUILD_DIR" "${generator[@]}" ${CMAKE_ARGS:-}
  fi
  cmake --build "$BUILD_DIR" -j "$JOBS"
}

case "${1:-}" in
  test)
    install_missing
    ensure_test_locale
    configure_and_build
    ctest --test-dir "$BUILD_DIR" --output-on-failure -j "$JOBS" --timeout 600
    ;;
  demo)
    install_missing
    configure_and_build
    # With no arguments: render the generated demo signal into out/demo; otherwise hand
    # the arguments to the host tool (e.g. ./build.sh demo info).
    if [ $# -gt 1 ]; then
      "$BUILD_DIR/hosts/ombrel-vst3-host" "${@:2}"
    else
      "$BUILD_DIR/hosts/ombrel-vst3-host" demo out/demo
    fi
    ;;
  bench)
    install_missing
    CMAKE_ARGS="${CMAKE_ARGS:-} -DCMAKE_BUILD_TYPE=Release" BUILD_DIR=${BUILD_DIR/#build/build-release} configure_and_build
    for b in "${BUILD_DIR/#build/build-release}"/bench/bench_*; do
      [ -x "$b" ] && "$b" "${@:2}"
    done
    ;;
  *)
    echo "usage: $0 test|demo|bench" >&2
    exit 2
    ;;
esac
