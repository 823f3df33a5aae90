# The effect's editor on its Windows graphics object through the stand-in: a full redraw at
# draw scale 1 and 2, the redraw of a knob being dragged, and the idle work with the editor
# open. The editor needs the stand-in's window system (Linux).
if(WIN32 OR NOT TARGET effect_test_plugin)
  return()
endif()
add_executable(bench_plugin_editor ${CMAKE_CURRENT_LIST_DIR}/PluginEditorBenchmark.cpp)
target_include_directories(bench_plugin_editor PRIVATE ${PROJECT_SOURCE_DIR}/tests/editor
                           ${PROJECT_SOURCE_DIR}/tests/plugin ${PROJECT_SOURCE_DIR}/tests/support)
target_link_libraries(bench_plugin_editor PRIVATE effect_test_plugin platform_test win32standin benchmark::benchmark_main
                      ombrel_warnings)
ombrel_embed_resources(bench_plugin_editor ${OMBREL_EDITOR_RESOURCES})
target_compile_definitions(bench_plugin_editor PRIVATE TEST_OUTPUT_DIR="${CMAKE_BINARY_DIR}/test-output/editor")
