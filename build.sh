#!/usr/bin/env bash
# ./build.sh test   install what is missing, build, run every test
# ./build.sh demo   install what is missing, build, run the main job
# ./build.sh bench  install what is missing, build, run the benchmarks
# ./build.sh tsan   install what is missing, build under ThreadSanitizer, run every test
# Extra variables: BUILD_DIR (default build), CMAKE_ARGS (passed to the configure step),
# OMBREL_WINDOWS (test: 1 = after the Linux tests, also build for 64-bit Windows with
# mingw-w64 and run the tests under Wine, the default; 0 = Linux only), CTEST_ARGS (test:
# added to the Linux ctest run). The Windows build is in BUILD_DIR-windows.
# Every configuration compiles through ccache (installed when missing, left out where it cannot
# be had): see compiler_cache below.
set -euo pipefail
cd "$(dirname "$0")"

PACKAGES=(build-essential cmake ninja-build pkg-config locales ccache python3 libgtest-dev libgmock-dev libbenchmark-dev
          libtinyxml-dev libfftw3-dev juce-modules-source libsndfile1-dev
          libcairo2-dev libfreetype-dev libstb-dev fonts-roboto fonts-dejavu-core
          acl sox)
# The Windows build: the cross compilers, Wine, and what cross-building the dependencies from
# Debian's source packages takes (tools/mingw-deps.sh).
WINDOWS_PACKAGES=(g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix mingw-w64 binutils-mingw-w64-x86-64
                  wine wine64 dpkg-dev meson python3 make xz-utils libcairo2-dev libpixman-1-dev
                  libpng-dev libfreetype-dev zlib1g-dev googletest xvfb)

# Builds in other checkouts may install at the same time: they take turns (flock on one file
# of this machine), and one that waited installs only what is still missing. apt-get update
# fails at once on another one's lists lock; apt-get install waits for dpkg's lock, which
# programs other than our builds take too.
APT_LOCK=/run/lock/ombrel-apt
[ -d /run/lock ] || APT_LOCK=/tmp/ombrel-apt.lock

missing_packages() {
  local p
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || echo "$p"
  done
}

install_missing() {
  local missing wanted=("${PACKAGES[@]}") lock
  windows_enabled && wanted+=("${WINDOWS_PACKAGES[@]}")
  mapfile -t missing < <(missing_packages "${wanted[@]}")
  [ ${#missing[@]} -eq 0 ] && return 0
  # Made open to every user, so a build as another user can take it too; one that cannot
  # open it installs without taking turns.
  (umask 000 && : >>"$APT_LOCK") 2>/dev/null || true
  if { exec {lock}>>"$APT_LOCK"; } 2>/dev/null; then
    if ! flock -n "$lock"; then
      echo "Waiting for another build's package installation"
      flock "$lock"
    fi
  else
    echo "Cannot open $APT_LOCK; installing without waiting for other builds"
  fi
  mapfile -t missing < <(missing_packages "${wanted[@]}")
  if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    local sudo=""
    [ "$(id -u)" -ne 0 ] && sudo="sudo"
    $sudo env DEBIAN_FRONTEND=noninteractive apt-get update -qq
    $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -o DPkg::Lock::Timeout=600 -y -qq \
      --no-install-recommends "${missing[@]}"
  fi
  [ -n "${lock:-}" ] && exec {lock}>&-
  return 0
}

# Tests that check numbers in text under a decimal-comma locale need one installed.
ensure_test_locale() {
  locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$' && return 0
  local sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  $sudo localedef -i de_DE -f UTF-8 de_DE.UTF-8 || echo "Could not make the de_DE.UTF-8 locale; its tests will be skipped."
}

# The compiler cache: a build in any checkout on this machine reuses the objects another
# checkout of the same sources compiled. Paths under the checkout are hashed relative to it
# (CCACHE_BASEDIR), and the objects hold no folder (the prefix maps in CMakeLists.txt), so a
# clone in another folder hits. Nothing here depends on a user's ccache configuration.
export CCACHE_BASEDIR="$(pwd -P)"
compiler_cache() {
  command -v ccache >/dev/null || return 0
  echo "-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache"
}

# The one line that names every test of the last ctest run in <build folder> that passed only
# on its second run (tools/ctest_retries.py).
retry_summary() {
  python3 tools/ctest_retries.py "$1" "$2" || true
}

BUILD_DIR=${BUILD_DIR:-build}
JOBS=${JOBS:-$(nproc)}
OMBREL_WINDOWS=${OMBREL_WINDOWS:-1}

windows_enabled() { [ "${1:-${COMMAND:-}}" = test ] && [ "$OMBREL_WINDOWS" = 1 ]; }

configure_and_build() {
  local generator=()
  command -v ninja >/dev/null && generator=(-G Ninja)
  if [ ! -f "$BUILD_DIR/CMakeCache.txt" ]; then
    # shellcheck disable=SC2086
    cmake -S . -B "$BUILD_DIR" "${generator[@]}" $(compiler_cache) ${CMAKE_ARGS:-}
  fi
  # shellcheck disable=SC2086  # BUILD_TARGETS holds separate words
  cmake --build "$BUILD_DIR" -j "$JOBS" ${BUILD_TARGETS:+--target $BUILD_TARGETS}
}

# The second configuration: 64-bit Windows DLLs and test programs, run under Wine. The
# libraries Debian does not package for mingw come from tools/mingw-deps.sh (cached).
windows_build_and_test() {
  local win_dir="$BUILD_DIR-windows" deps status=0
  deps="$(tools/mingw-deps.sh | tail -n1)"
  # CMake keeps what it found in the libraries' prefix: a folder last configured against
  # another prefix (the libraries built again under a new key, or a cache folder given
  # elsewhere) is configured afresh rather than compiled against the old one, or not at
  # all once it is gone. The prefix is noted once a configure has succeeded.
  local configured_for="$win_dir/mingw-deps-prefix"
  [ "$(cat "$configured_for" 2>/dev/null)" = "$deps" ] || rm -f "$win_dir/CMakeCache.txt" "$configured_for"
  local generator=()
  command -v ninja >/dev/null && generator=(-G Ninja)
  # shellcheck disable=SC2046
  cmake -S . -B "$win_dir" "${generator[@]}" $(compiler_cache) \
    -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/mingw/x86_64-w64-mingw32.cmake" \
    -DOMBREL_MINGW_DEPS="$deps" -DOMBREL_LINUX_BUILD_DIR="$(cd "$BUILD_DIR" && pwd)" \
    -DOMBREL_BUILD_BENCH=OFF >/dev/null
  echo "$deps" >"$configured_for"
  cmake --build "$win_dir" -j "$JOBS"
  mkdir -p "$win_dir/test-results"
  rm -f "$win_dir"/test-results/*.xml
  # Wine on a busy machine has failed a program at start-up: a program that fails runs once
  # more, the first run's output stays in the log above the second's, and the pass ends with
  # the line that names every program that passed only on its second run.
  ctest --test-dir "$win_dir" --output-on-failure -j "$JOBS" --timeout 600 --repeat until-pass:2 || status=$?
  python3 tools/wine_test_summary.py "$win_dir"
  retry_summary "$win_dir" "Windows under Wine"
  return $status
}

COMMAND=${1:-}
case "$COMMAND" in
  test)
    install_missing
    ensure_test_locale
    configure_and_build
    # shellcheck disable=SC2086  # CTEST_ARGS holds separate words
    status=0
    ctest --test-dir "$BUILD_DIR" --output-on-failure -j "$JOBS" --timeout 600 ${CTEST_ARGS:-} || status=$?
    retry_summary "$BUILD_DIR" "Linux, $BUILD_DIR"
    [ $status -eq 0 ] || exit $status
    if windows_enabled; then
      windows_build_and_test
    fi
    ;;
  demo)
    install_missing
    configure_and_build
    # With no arguments: render the generated demo signal into out/demo; otherwise hand
    # the arguments to the host tool (e.g. ./build.sh demo info).
    # ./build.sh demo aax ... hands them to the AAX host tool.
    if [ "${2:-}" = aax ]; then
      "$BUILD_DIR/hosts/aax/ombrel-aax-host" "${@:3}"
    elif [ $# -gt 1 ]; then
      "$BUILD_DIR/hosts/ombrel-vst3-host" "${@:2}"
    else
      "$BUILD_DIR/hosts/ombrel-vst3-host" demo out/demo
      # The same settings through the AAX bundle, compared with the VST3 outputs.
      "$BUILD_DIR/hosts/aax/ombrel-aax-host" demo out/demo
    fi
    ;;
  bench)
    install_missing
    CMAKE_ARGS="${CMAKE_ARGS:-} -DCMAKE_BUILD_TYPE=Release" BUILD_DIR=${BUILD_DIR/#build/build-release} configure_and_build
    # The FIR path summary (its table of ratios to FFTW) runs last.
    for b in "${BUILD_DIR/#build/build-release}"/bench/bench_*; do
      case "$b" in */bench_summary_*) continue ;; esac
      [ -x "$b" ] && "$b" "${@:2}"
    done
    for b in "${BUILD_DIR/#build/build-release}"/bench/bench_summary_*; do
      [ -x "$b" ] && "$b" "${@:2}"
    done
    ;;
  tsan)
    # Every test, or with OMBREL_TSAN_PROGRAMS="prog ..." only those test programs (and what
    # they load), as CI does.
    install_missing
    ensure_test_locale
    BUILD_DIR=${BUILD_DIR/#build/build-tsan}
    programs=${OMBREL_TSAN_PROGRAMS:-}
    BUILD_TARGETS="$programs" \
      CMAKE_ARGS="-DCMAKE_BUILD_TYPE=Sanitize ${CMAKE_ARGS:-} -DOMBREL_BUILD_BENCH=OFF -DOMBREL_SANITIZE=thread" configure_and_build
    only=()
    [ -n "$programs" ] && only=(-L "^(${programs// /|})\$")
    status=0
    TSAN_OPTIONS="${TSAN_OPTIONS:-halt_on_error=1 second_deadlock_stack=1}" \
      ctest --test-dir "$BUILD_DIR" --output-on-failure -j "$JOBS" --timeout 1200 "${only[@]}" || status=$?
    retry_summary "$BUILD_DIR" "ThreadSanitizer, $BUILD_DIR"
    exit $status
    ;;
  *)
    echo "usage: $0 test|demo|bench|tsan" >&2
    exit 2
    ;;
esac
