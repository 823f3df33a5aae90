# The library's default effect-parameters object on its own: its parameter set, the
# 'elck' controls chunk, short names and the change counter.
ombrel_add_test(aax_effect_parameters
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/effect_parameters_test.cpp
  LIBS aaxlibrary)
