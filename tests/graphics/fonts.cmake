# TrueType metadata of the font reader, on crafted bytes and the editor's fonts.
ombrel_add_test(font_info_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/font_info_test.cpp
  LIBS graphics)
target_compile_definitions(font_info_tests PRIVATE
  ROBOTO_PATH="${OMBREL_FONT_ROBOTO_REGULAR}"
  DEJAVU_PATH="${OMBREL_FONT_DEJAVU_SANS}"
  DEJAVU_BOLD_PATH="${OMBREL_FONT_DEJAVU_SANS_BOLD}")
