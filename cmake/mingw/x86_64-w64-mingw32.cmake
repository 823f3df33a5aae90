# Cross-building for 64-bit Windows with Debian's mingw-w64 (posix thread model).
#
# OMBREL_MINGW_DEPS is the prefix of the libraries cross-built by tools/mingw-deps.sh
# (TinyXml, cairo and its family, GoogleTest); it is searched before the compiler's own
# sysroot, and its pkg-config files are the only ones pkg-config sees.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(_triple x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${_triple}-gcc-posix)
set(CMAKE_CXX_COMPILER ${_triple}-g++-posix)
set(CMAKE_RC_COMPILER ${_triple}-windres)
set(CMAKE_AR ${_triple}-ar CACHE FILEPATH "")
set(CMAKE_RANLIB ${_triple}-ranlib CACHE FILEPATH "")

set(OMBREL_MINGW_DEPS "" CACHE PATH "Prefix of the cross-built dependencies")
set(CMAKE_TRY_COMPILE_PLATFORM_VARIABLES OMBREL_MINGW_DEPS)

set(CMAKE_FIND_ROOT_PATH /usr/${_triple})
if(OMBREL_MINGW_DEPS)
  list(PREPEND CMAKE_FIND_ROOT_PATH ${OMBREL_MINGW_DEPS})
  set(ENV{PKG_CONFIG_LIBDIR} "${OMBREL_MINGW_DEPS}/lib/pkgconfig")
  set(ENV{PKG_CONFIG_SYSROOT_DIR} "")
else()
  set(ENV{PKG_CONFIG_LIBDIR} "/usr/${_triple}/lib/pkgconfig")
endif()
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Test executables run under Wine.
set(CMAKE_CROSSCOMPILING_EMULATOR wine)
