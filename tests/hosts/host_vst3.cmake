# End to end through the built VST3 bundle: renders, latency, automation and bypass,
# state files and the command-line tool.
if(NOT TARGET vst3host OR NOT TARGET OmbrelV2nogpu_vst3)
  message(STATUS "No VST3 bundle target: the host's end-to-end tests are skipped")
  return()
endif()

add_library(host_plugin_support STATIC ${CMAKE_CURRENT_LIST_DIR}/host_plugin_support.cpp)
target_link_libraries(host_plugin_support PUBLIC host_test_support vst3host_tool PRIVATE ombrel_warnings)
target_compile_definitions(host_plugin_support PRIVATE OMBREL_TEST_VST3_BUNDLE="${OMBREL_VST3_BUNDLE_PATH}")
add_dependencies(host_plugin_support OmbrelV2nogpu_vst3)

set(_host_e2e_libs host_plugin_support)
if(TARGET effect_test_plugin)
  ombrel_add_test(host_vst3_render
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/host_render_test.cpp
    LIBS host_plugin_support effect_test_plugin)
endif()

ombrel_add_test(host_vst3_latency
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/host_latency_test.cpp
  LIBS ${_host_e2e_libs})

# What a host reads right after it has loaded the plug-in: the latency and values in effect.
ombrel_add_test(host_vst3_load
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/host_load_test.cpp
  LIBS ${_host_e2e_libs})

ombrel_add_test(host_vst3_automation
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/host_automation_test.cpp
  LIBS ${_host_e2e_libs})

ombrel_add_test(host_vst3_nonfinite_input
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/host_nonfinite_input_test.cpp
  LIBS ${_host_e2e_libs})

ombrel_add_test(host_vst3_state
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/host_state_test.cpp
  LIBS ${_host_e2e_libs})

ombrel_add_test(host_vst3_tool
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/host_tool_test.cpp
  LIBS ${_host_e2e_libs})
target_compile_definitions(host_vst3_tool PRIVATE OMBREL_TEST_VST3_TOOL="$<TARGET_FILE:ombrel-vst3-host>")
add_dependencies(host_vst3_tool ombrel-vst3-host)

ombrel_add_test(host_vst3_host_loop
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/host_loop_latency_test.cpp
  LIBS ${_host_e2e_libs})

# A host that releases its plug-in from an exit handler, after the module's statics are gone.
add_executable(late_release_host ${CMAKE_CURRENT_LIST_DIR}/late_release_host.cpp)
target_link_libraries(late_release_host PRIVATE vst3host ombrel_warnings)
add_dependencies(late_release_host OmbrelV2nogpu_vst3)
add_test(NAME host_vst3_late_release COMMAND late_release_host ${OMBREL_VST3_BUNDLE_PATH})
set_tests_properties(host_vst3_late_release PROPERTIES
  ENVIRONMENT "XDG_DATA_HOME=${CMAKE_CURRENT_BINARY_DIR}/late_release_data;ASAN_OPTIONS=${OMBREL_ASAN_OPTIONS}"
  ${OMBREL_TSAN_ENVIRONMENT})

# The effect's editor through the host (the stand-in's window and input).
ombrel_add_test(host_vst3_effect_editor
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/host_effect_editor_test.cpp
  LIBS ${_host_e2e_libs})
target_compile_definitions(host_vst3_effect_editor PRIVATE
  "TEST_OUTPUT_DIR=\"${CMAKE_BINARY_DIR}/test-output/host_effect_editor\"")

# "Quality" and the editor settings set by a host: the value in effect stays, and the host
# is told so.
ombrel_add_test(host_vst3_unautomatable
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/host_unautomatable_test.cpp
  LIBS ${_host_e2e_libs})

# A host that keeps every value as a float and sends all of them back in every block.
ombrel_add_test(host_vst3_float_values
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/host_float_values_test.cpp
  LIBS ${_host_e2e_libs})

ombrel_add_test(host_vst3_restore_settled
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/host_restore_settled_test.cpp
  LIBS ${_host_e2e_libs})

# A host that holds its own lock around every call into the plug-in and takes it again in
# the restart, and one that rebuilds its processing from inside the latency restart.
ombrel_add_test(host_vst3_locked_calls_latency
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/host_locked_calls_latency_test.cpp
  LIBS ${_host_e2e_libs})

# A host calling from two threads: restores and controller edits on its UI thread while its
# audio thread sends its values in every block.
ombrel_add_test(host_vst3_two_threads
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/host_two_threads_test.cpp
  LIBS ${_host_e2e_libs})

# The README's table of parameters against the parameters the built bundle declares.
ombrel_add_test(host_vst3_readme_parameters
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/host_readme_parameters_test.cpp
  LIBS ${_host_e2e_libs})
target_compile_definitions(host_vst3_readme_parameters PRIVATE
  "OMBREL_README_PATH=\"${PROJECT_SOURCE_DIR}/README.md\"")
