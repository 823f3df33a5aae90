# Drawing speed of the cairo back end on an editor-sized scene, and bitmap loading.
set(_gfx_test_dir ${PROJECT_SOURCE_DIR}/tests/graphics)
include(${_gfx_test_dir}/support.cmake)
add_executable(bench_graphics_drawing ${CMAKE_CURRENT_LIST_DIR}/GraphicsDrawingBenchmark.cpp
               ${_gfx_test_dir}/cairo_test_gfx.cpp)
target_compile_definitions(bench_graphics_drawing PRIVATE TEST_OUTPUT_DIR="${CMAKE_BINARY_DIR}/test-output")
target_link_libraries(bench_graphics_drawing PRIVATE graphics_test_support win32platform benchmark::benchmark_main
                      ombrel_warnings)
ombrel_embed_resources(bench_graphics_drawing ${OMBREL_EDITOR_RESOURCES})
