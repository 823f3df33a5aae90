# The description proxies of the support library and the effect's description against
# the AAX test host's objects, in one process.
if((NOT WIN32 AND NOT TARGET aaxhost) OR NOT TARGET aaxlibrary)
  return()
endif()

ombrel_add_test(aax_description_proxies
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/aax_description_proxies_test.cpp
  LIBS aaxhost aaxlibrary
  LINUX_ONLY "${OMBREL_AAX_HOST_ONLY}")

# The effect's description for other plug-in descriptions than the deliverable's.
if(TARGET aaxwrapper)
  ombrel_add_test(aax_describe_effects
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/aax_describe_effects_test.cpp
    LIBS aaxwrapper aaxhost
    LINUX_ONLY "${OMBREL_AAX_HOST_ONLY}")
endif()
