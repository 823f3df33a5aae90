#!/usr/bin/env bash
# Cross-builds, for 64-bit Windows with mingw-w64 (posix), the libraries Debian does not
# package for mingw: zlib, libpng, FreeType, pixman, cairo, TinyXml and GoogleTest. Sources
# are Debian's own source packages, at the versions the Linux build uses where the archive
# still has them (GoogleTest from /usr/src/googletest).
#
# The results are cached outside the checkout, keyed by those versions and this script:
#   ${OMBREL_MINGW_DEPS_CACHE:-~/.cache/ombrel-mingw-deps}/<key>/
# and the last line printed is that prefix. A cached prefix needs no network.
#
# apt-get source needs deb-src entries: they are derived from the machine's configured Debian
# sources into a private apt configuration in the build's work folder under the cache; the
# system's settings are never changed.
#
# Builds of one key take turns (flock on a file beside the prefix): a run that finds one in
# progress waits for it and uses its prefix; a prefix without .complete is a killed build's
# and is built again.
set -Eeuo pipefail

HERE="$(cd "$(dirname "$0")" && pwd)"
SCRIPT="$HERE/$(basename "$0")"
TOOLCHAIN="$HERE/../cmake/mingw/x86_64-w64-mingw32.cmake"
TRIPLE=x86_64-w64-mingw32
CACHE_ROOT="${OMBREL_MINGW_DEPS_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/ombrel-mingw-deps}"
JOBS=${JOBS:-$(nproc)}

# Source package and the installed binary package whose version the Linux build uses.
SOURCES=(zlib:zlib1g-dev libpng1.6:libpng-dev freetype:libfreetype-dev pixman:libpixman-1-dev
         cairo:libcairo2-dev tinyxml:libtinyxml-dev)

log() { echo "mingw-deps: $*" >&2; }

installed_version() {
  dpkg-query -W -f='${source:Version}' "$1" 2>/dev/null || true
}

versions_text() {
  local entry
  for entry in "${SOURCES[@]}"; do
    echo "${entry%%:*} $(installed_version "${entry#*:}")"
  done
  echo "googletest $(installed_version googletest)"
  echo "compiler $("$TRIPLE-g++-posix" -dumpfullversion 2>/dev/null || echo none)"
}

KEY="$( { versions_text; cat "$SCRIPT" "$TOOLCHAIN"; } | sha256sum | cut -c1-16)"
PREFIX="$CACHE_ROOT/$KEY"
# A finished prefix is the answer: printed, and the script ends.
use_finished_prefix() {
  [ -f "$PREFIX/.complete" ] || return 0
  echo "$PREFIX"
  exit 0
}
use_finished_prefix

# The lock goes with the descriptor, so with its holder: a killed build leaves none (nor do
# the build's own processes, which hold it too until they end). The file stays: removing it
# would let a waiting run lock a file the next one no longer sees.
mkdir -p "$CACHE_ROOT"
exec 9>"$CACHE_ROOT/lock-$KEY"
if ! flock -n 9; then
  log "waiting for another build of $PREFIX"
  flock 9
fi
use_finished_prefix

# Each build has its own apt lists: builds of other keys may run at the same time.
WORK="$CACHE_ROOT/work-$KEY"
APT_DIR="$WORK/apt"
rm -rf "$WORK" "$PREFIX"
mkdir -p "$WORK" "$PREFIX" "$APT_DIR"/{sources.list.d,lists/partial,cache/archives/partial}

# --- private apt configuration with deb-src entries -----------------------------------------
APT_OPTS=(-o "Dir::Etc::SourceList=$APT_DIR/sources.list" -o "Dir::Etc::SourceParts=$APT_DIR/sources.list.d"
          -o "Dir::State::Lists=$APT_DIR/lists" -o "Dir::Cache=$APT_DIR/cache"
          -o "Debug::NoLocking=1" -o "APT::Sandbox::User=$(id -un)")

derive_source_entries() {
  local list="$APT_DIR/sources.list" parts="$APT_DIR/sources.list.d/debian-src.sources"
  : >"$list"
  : >"$parts"
  local f
  for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [ -f "$f" ] || continue
    grep -E '^[[:space:]]*deb[[:space:]]' "$f" | grep -i debian |
      sed -E 's/^[[:space:]]*deb[[:space:]]/deb-src /' >>"$list" || true
  done
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] || continue
    # One deb822 stanza per paragraph: keep the Debian ones that offer binary packages.
    awk 'BEGIN { RS = ""; ORS = "\n\n" }
         /(^|\n)Types:[^\n]*deb/ && tolower($0) ~ /debian/ && !/(^|\n)Enabled: *no/ {
           sub(/Types:[^\n]*/, "Types: deb-src"); print }' "$f" >>"$parts"
  done
  if [ ! -s "$list" ] && [ ! -s "$parts" ]; then
    log "no Debian entries in the machine's apt sources; cannot fetch source packages"
    exit 1
  fi
}

fetch_source() {  # fetch_source <source package> <wanted version>
  local pkg=$1 wanted=$2 candidates=() v
  [ -n "$wanted" ] && candidates+=("$wanted")
  while read -r v; do candidates+=("$v"); done < <(
    apt-cache "${APT_OPTS[@]}" showsrc "$pkg" 2>/dev/null | sed -n 's/^Version: //p' | sort -urV)
  for v in "${candidates[@]}"; do
    if (cd "$WORK" && apt-get "${APT_OPTS[@]}" -qq source --download-only "$pkg=$v" >/dev/null 2>&1); then
      (cd "$WORK" && dpkg-source --no-check -x "$(ls "${pkg}_${v#*:}.dsc")" "$pkg-src" >/dev/null)
      echo "$pkg $v" >>"$PREFIX/VERSIONS"
      [ "$v" = "$wanted" ] || log "$pkg $wanted is no longer in the archive; using $v"
      return 0
    fi
  done
  # Some mirrors lack a package's Debian diff; its upstream tarball is the source all the same.
  local orig
  orig="$(ls "$WORK/${pkg}_"*.orig.tar.* 2>/dev/null | grep -v '\.asc$' | head -n1 || true)"
  if [ -n "$orig" ]; then
    mkdir -p "$WORK/$pkg-src"
    tar -xf "$orig" -C "$WORK/$pkg-src" --strip-components=1
    echo "$pkg $(basename "$orig") (upstream tarball only)" >>"$PREFIX/VERSIONS"
    log "$pkg: the archive lacks its Debian diff; using its upstream tarball $(basename "$orig")"
    return 0
  fi
  log "could not fetch the source package $pkg"
  exit 1
}

derive_source_entries
log "reading the source package lists"
apt-get "${APT_OPTS[@]}" -qq update >/dev/null
for entry in "${SOURCES[@]}"; do
  fetch_source "${entry%%:*}" "$(installed_version "${entry#*:}")"
done

# --- builds ---------------------------------------------------------------------------------
# A failing step shows the end of its log.
STEP=""
trap '[ -n "$STEP" ] && [ -f "$WORK/$STEP.log" ] && { log "$STEP failed:"; tail -n 40 "$WORK/$STEP.log" >&2; }' ERR
export PKG_CONFIG_LIBDIR="$PREFIX/lib/pkgconfig"
export PKG_CONFIG_PATH=""
CMAKE_COMMON=(-G Ninja -DCMAKE_TOOLCHAIN_FILE="$TOOLCHAIN" -DOMBREL_MINGW_DEPS="$PREFIX"
              -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$PREFIX" -DBUILD_SHARED_LIBS=OFF
              -DCMAKE_POSITION_INDEPENDENT_CODE=OFF -Wno-dev)

cmake_build() {  # cmake_build <name> <source dir> [cmake args...]
  local name=$1 src=$2
  shift 2
  log "building $name"
  STEP=$name
  cmake -S "$src" -B "$WORK/build-$name" "${CMAKE_COMMON[@]}" "$@" >"$WORK/$name.log" 2>&1
  cmake --build "$WORK/build-$name" -j "$JOBS" >>"$WORK/$name.log" 2>&1
  cmake --install "$WORK/build-$name" >>"$WORK/$name.log" 2>&1
}

build_zlib() {
  log "building zlib"
  STEP=zlib
  local src="$WORK/zlib-src" f
  mkdir -p "$WORK/build-zlib" "$PREFIX/include" "$PREFIX/lib/pkgconfig"
  for f in adler32 compress crc32 deflate gzclose gzlib gzread gzwrite infback inffast inflate \
           inftrees trees uncompr zutil; do
    "$TRIPLE-gcc-posix" -O2 -ffile-prefix-map="$WORK"=. -c "$src/$f.c" -o "$WORK/build-zlib/$f.o"
  done
  "$TRIPLE-ar" rcs "$PREFIX/lib/libz.a" "$WORK/build-zlib"/*.o
  cp "$src/zlib.h" "$src/zconf.h" "$PREFIX/include/"
  cat >"$PREFIX/lib/pkgconfig/zlib.pc" <<EOF
prefix=$PREFIX
libdir=\${prefix}/lib
includedir=\${prefix}/include
Name: zlib
Description: zlib compression library
Version: $(sed -n 's/^#define ZLIB_VERSION "\(.*\)"/\1/p' "$WORK/zlib-src/zlib.h")
Libs: -L\${libdir} -lz
Cflags: -I\${includedir}
EOF
}

build_pixman() {
  log "building pixman"
  STEP=pixman
  cat >"$WORK/meson-cross.txt" <<EOF
[binaries]
c = '$TRIPLE-gcc-posix'
cpp = '$TRIPLE-g++-posix'
ar = '$TRIPLE-ar'
strip = '$TRIPLE-strip'
windres = '$TRIPLE-windres'
pkgconfig = 'pkg-config'

[host_machine]
system = 'windows'
cpu_family = 'x86_64'
cpu = 'x86_64'
endian = 'little'
EOF
  local opts=(-Ddefault_library=static -Dgtk=disabled -Dlibpng=disabled -Dopenmp=disabled)
  grep -q "'tests'" "$WORK/pixman-src/meson_options.txt" && opts+=(-Dtests=disabled)
  grep -q "'demos'" "$WORK/pixman-src/meson_options.txt" && opts+=(-Ddemos=disabled)
  meson setup "$WORK/build-pixman" "$WORK/pixman-src" --cross-file "$WORK/meson-cross.txt" \
    --prefix "$PREFIX" --libdir lib --buildtype release "${opts[@]}" >"$WORK/pixman.log" 2>&1
  ninja -C "$WORK/build-pixman" -j "$JOBS" install >>"$WORK/pixman.log" 2>&1
  # pixman marks its functions for export from a DLL; linked into our modules, they would be
  # exported beside the plug-in's entry points. Drop the objects' export directives.
  "$TRIPLE-objcopy" --remove-section=.drectve "$PREFIX/lib/libpixman-1.a"
}

build_cairo() {
  log "building cairo"
  STEP=cairo
  local src="$WORK/cairo-src"
  (cd "$src" &&
    CPPFLAGS="-DCAIRO_WIN32_STATIC_BUILD -I$PREFIX/include" LDFLAGS="-L$PREFIX/lib" \
    ./configure --host="$TRIPLE" --prefix="$PREFIX" --enable-static --disable-shared \
      --enable-win32 --enable-win32-font --enable-ft --disable-fc --enable-png \
      --disable-xlib --disable-xcb --disable-gobject --disable-script --disable-interpreter \
      --disable-trace --disable-ps --disable-pdf --disable-svg --disable-gtk-doc \
      --disable-full-testing --disable-valgrind \
      CC="$TRIPLE-gcc-posix" CXX="$TRIPLE-g++-posix") >"$WORK/cairo.log" 2>&1
  # Debian's patches leave the build files newer than the generated ones; the shipped
  # configure and Makefile.in are used as they are, without the autotools.
  local keep=(ACLOCAL=: AUTOMAKE=: AUTOCONF=: AUTOHEADER=:)
  make -C "$src/src" -j "$JOBS" "${keep[@]}" >>"$WORK/cairo.log" 2>&1
  make -C "$src/src" install "${keep[@]}" >>"$WORK/cairo.log" 2>&1
}

build_tinyxml() {
  log "building TinyXml"
  STEP=tinyxml
  local src="$WORK/tinyxml-src" f
  mkdir -p "$WORK/build-tinyxml" "$PREFIX/include" "$PREFIX/lib/pkgconfig"
  for f in tinyxml tinystr tinyxmlerror tinyxmlparser; do
    # TinyXml asserts name their source files: relative to the work folder, as no folder of
    # this machine may be in a shipped module.
    "$TRIPLE-g++-posix" -O2 -ffile-prefix-map="$WORK"=. -c "$src/$f.cpp" -o "$WORK/build-tinyxml/$f.o"
  done
  "$TRIPLE-ar" rcs "$PREFIX/lib/libtinyxml.a" "$WORK/build-tinyxml"/*.o
  cp "$src/tinyxml.h" "$src/tinystr.h" "$PREFIX/include/"
  cat >"$PREFIX/lib/pkgconfig/tinyxml.pc" <<EOF
prefix=$PREFIX
libdir=\${prefix}/lib
includedir=\${prefix}/include
Name: TinyXml
Description: simple, small, C++ XML parser
Version: 2.6.2
Libs: -L\${libdir} -ltinyxml
Cflags: -I\${includedir}
EOF
}

build_zlib
cmake_build libpng "$WORK/libpng1.6-src" -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF \
  -DPNG_EXECUTABLES=OFF -DZLIB_ROOT="$PREFIX"
cmake_build freetype "$WORK/freetype-src" -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BZIP2=ON \
  -DFT_DISABLE_BROTLI=ON -DFT_DISABLE_PNG=ON -DFT_REQUIRE_ZLIB=ON -DZLIB_ROOT="$PREFIX"
build_pixman
build_cairo
build_tinyxml
cmake_build googletest /usr/src/googletest -DBUILD_GMOCK=ON -DINSTALL_GTEST=ON
echo "googletest $(installed_version googletest)" >>"$PREFIX/VERSIONS"

# Everything is static: fold each library's private dependencies into its public ones, so a
# plain `pkg-config cairo` (and CMake's pkg_check_modules) gives a complete static link, and
# tell cairo's users that its library is static.
for pc in "$PREFIX"/lib/pkgconfig/*.pc; do
  awk '/^Libs.private:/ { sub(/^Libs.private:/, ""); privlibs = privlibs " " $0; next }
       /^Requires.private:/ { sub(/^Requires.private:/, ""); privreq = privreq " " $0; next }
       { lines[++n] = $0 }
       END {
         for (i = 1; i <= n; ++i) {
           line = lines[i]
           if (line ~ /^Libs:/) line = line privlibs
           if (line ~ /^Requires:/) { line = line privreq; req = 1 }
           print line
         }
         if (!req && privreq != "") print "Requires:" privreq
       }' "$pc" >"$pc.new"
  mv "$pc.new" "$pc"
done
# cairo's own build fortifies its sources, which on mingw needs the stack protector library.
sed -i -e 's/^Cflags:\(.*\)$/Cflags:\1 -DCAIRO_WIN32_STATIC_BUILD/' \
       -e 's/^Libs:\(.*\)$/Libs:\1 -lssp/' "$PREFIX"/lib/pkgconfig/cairo.pc

rm -rf "$WORK"
touch "$PREFIX/.complete"
log "cached in $PREFIX"
echo "$PREFIX"
