# The effect inside the built AAX bundle, driven from outside through the AAX test host:
# parameters, automation, state chunk, render and latency, the GUI, teardown.
if((NOT WIN32 AND NOT TARGET aaxhost_tool) OR NOT TARGET OmbrelV2nogpu_aax)
  return()
endif()

ombrel_add_test(aax_effect
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/aax_effect_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/aax_gui_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/aax_gui_editor_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/aax_bundle_support.cpp
  LIBS aaxhost_tool
  LINUX_ONLY "${OMBREL_AAX_HOST_ONLY}")
if(TARGET aax_effect)
  ombrel_aax_bundle_program(aax_effect "TEST_OUTPUT_DIR=\"${CMAKE_BINARY_DIR}/test-output/aax_gui\"")
  target_include_directories(aax_effect PRIVATE ${PROJECT_SOURCE_DIR}/tests/plugin)
endif()

# The effect's state chunk calls on two host threads at once (run under ThreadSanitizer in CI).
ombrel_add_test(aax_chunk_threads
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/aax_chunk_threads_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/aax_bundle_support.cpp
  LIBS aaxhost_tool
  LINUX_ONLY "${OMBREL_AAX_HOST_ONLY}")
if(TARGET aax_chunk_threads)
  ombrel_aax_bundle_program(aax_chunk_threads)
  target_include_directories(aax_chunk_threads PRIVATE ${PROJECT_SOURCE_DIR}/tests/plugin)
endif()
