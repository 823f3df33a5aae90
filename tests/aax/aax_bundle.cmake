# The built AAX bundle, loaded and driven from outside through the AAX test host: layout
# and export table, the entry points and module lifetime, registration with its transcript
# and every failure outcome, and the command-line tool.
if((NOT WIN32 AND NOT TARGET aaxhost_tool) OR NOT TARGET OmbrelV2nogpu_aax)
  message(STATUS "No AAX bundle target: the AAX host's end-to-end tests are skipped")
  return()
endif()

ombrel_add_test(aax_bundle
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/aax_bundle_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/aax_lifecycle_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/aax_registration_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/aax_registration_failures_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/aax_host_tool_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/aax_bundle_support.cpp
  LIBS aaxhost_tool
  LINUX_ONLY "${OMBREL_AAX_HOST_ONLY}")
if(TARGET aax_bundle)
  ombrel_aax_bundle_program(aax_bundle "OMBREL_STANDIN_FILE_NAME=\"$<TARGET_FILE_NAME:win32standin>\"")
endif()

# The AAX host's own parts, without a module.
ombrel_add_test(aax_host_parts
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/aax_host_parts_test.cpp
  LIBS aaxhost
  LINUX_ONLY "${OMBREL_AAX_HOST_ONLY}")
