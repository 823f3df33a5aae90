# cairo (with its FreeType font faces) and FreeType, from the system, as imported targets:
#   ombrel::cairo     cairo and cairo-ft
#   ombrel::freetype  FreeType
find_package(PkgConfig REQUIRED)
if(NOT TARGET ombrel::cairo)
  pkg_check_modules(OMBREL_CAIRO REQUIRED IMPORTED_TARGET GLOBAL cairo cairo-ft)
  pkg_check_modules(OMBREL_FREETYPE REQUIRED IMPORTED_TARGET GLOBAL freetype2)
  add_library(ombrel::cairo ALIAS PkgConfig::OMBREL_CAIRO)
  add_library(ombrel::freetype ALIAS PkgConfig::OMBREL_FREETYPE)
endif()
