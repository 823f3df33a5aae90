# The built AAX bundle against host objects that throw: the whole sweep of the AAX test
# host's script rules, each answered by a result code (run in process, in shards).
if((NOT WIN32 AND NOT TARGET aaxhost_tool) OR NOT TARGET OmbrelV2nogpu_aax)
  return()
endif()

ombrel_add_test(aax_host_faults
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/aax_host_faults_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/aax_bundle_support.cpp
  LIBS aaxhost_tool
  LINUX_ONLY "${OMBREL_AAX_HOST_ONLY}")
if(TARGET aax_host_faults)
  ombrel_aax_bundle_program(aax_host_faults)
  target_include_directories(aax_host_faults PRIVATE ${PROJECT_SOURCE_DIR}/tests/plugin)
endif()
