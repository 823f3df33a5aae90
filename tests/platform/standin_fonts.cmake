# The stand-in's fonts from memory, device contexts and cairo's Windows functions, with the
# editor's own font files.
ombrel_add_test(standin_fonts_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/standin_fonts_test.cpp
  LIBS win32standin)
target_compile_definitions(standin_fonts_tests PRIVATE
  ROBOTO_PATH="${OMBREL_FONT_ROBOTO_REGULAR}"
  DEJAVU_PATH="${OMBREL_FONT_DEJAVU_SANS}"
  DEJAVU_BOLD_PATH="${OMBREL_FONT_DEJAVU_SANS_BOLD}")
