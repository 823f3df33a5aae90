# The host's own parts, without a plug-in: queues, state values, files, measurement,
# the command line and module loading errors.
if(NOT TARGET vst3host)
  return()
endif()

add_library(host_test_support STATIC ${CMAKE_CURRENT_LIST_DIR}/host_test_support.cpp)
target_link_libraries(host_test_support PUBLIC vst3host GTest::gtest PRIVATE ombrel_warnings)

ombrel_add_test(host_parts
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/host_parameter_changes_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/host_state_values_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/host_files_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/host_measurement_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/host_command_line_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/host_module_test.cpp
  LIBS host_test_support vst3host_tool)
