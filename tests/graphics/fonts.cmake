# TrueType metadata of the font reader, on crafted bytes and the editor's fonts.
ombrel_add_test(font_info_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/font_info_test.cpp
  LIBS graphics)
target_compile_definitions(font_info_tests PRIVATE ${OMBREL_FONT_DEFINITIONS})
