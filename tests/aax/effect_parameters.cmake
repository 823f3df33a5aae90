# The library's default effect-parameters object on its own: its parameter set, the
# 'elck' controls chunk, short names and the change counter.
ombrel_add_test(aax_effect_parameters
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/effect_parameters_test.cpp
  LIBS aaxlibrary)

# Its page-table request against the AAX test host's page tables.
ombrel_add_test(aax_effect_parameters_host
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/effect_parameters_host_test.cpp
  LIBS aaxlibrary aaxhost
  LINUX_ONLY "${OMBREL_AAX_HOST_ONLY}")
