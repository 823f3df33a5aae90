# The stand-in's fonts from memory, device contexts and cairo's Windows functions, with the
# editor's own font files.
ombrel_add_test(standin_fonts_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/standin_fonts_test.cpp
  LIBS win32standin)
target_compile_definitions(standin_fonts_tests PRIVATE ${OMBREL_FONT_DEFINITIONS})
