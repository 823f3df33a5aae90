# The host tool's editor, several at once beside busy loops: the stand-in's waits in each
# must leave the process lock to the threads that work.
if(NOT TARGET ombrel-vst3-host OR NOT TARGET OmbrelV2nogpu_vst3)
  message(STATUS "No VST3 host tool: the busy editors' test is skipped")
  return()
endif()

ombrel_add_test(standin_busy_editors
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/standin_busy_editors_test.cpp)
target_compile_definitions(standin_busy_editors PRIVATE
  OMBREL_TEST_VST3_TOOL="$<TARGET_FILE:ombrel-vst3-host>")
add_dependencies(standin_busy_editors ombrel-vst3-host OmbrelV2nogpu_vst3)
