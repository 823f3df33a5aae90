# Drawing of the bitmap controls and the popup menu through the cairo back end, with the
# editor's bitmaps and fonts.
include(${PROJECT_SOURCE_DIR}/tests/graphics/support.cmake)
add_executable(bench_controls ${CMAKE_CURRENT_LIST_DIR}/ControlsBitmapBenchmark.cpp
               ${CMAKE_CURRENT_LIST_DIR}/ControlsPopupMenuBenchmark.cpp
               ${PROJECT_SOURCE_DIR}/tests/graphics/cairo_test_gfx.cpp)
target_include_directories(bench_controls PRIVATE ${PROJECT_SOURCE_DIR}/tests/graphics)
target_compile_definitions(bench_controls PRIVATE TEST_OUTPUT_DIR="${CMAKE_BINARY_DIR}/test-output")
target_link_libraries(bench_controls PRIVATE graphics_test_support win32standin benchmark::benchmark_main
                      ombrel_warnings)
ombrel_embed_resources(bench_controls ${OMBREL_EDITOR_RESOURCES})
