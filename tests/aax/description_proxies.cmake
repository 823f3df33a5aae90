# The description proxies of the support library against the AAX test host's objects,
# in one process.
if(NOT TARGET aaxhost OR NOT TARGET aaxlibrary)
  return()
endif()

ombrel_add_test(aax_description_proxies
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/aax_description_proxies_test.cpp
  LIBS aaxhost aaxlibrary)
