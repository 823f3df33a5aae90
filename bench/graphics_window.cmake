# The display tick through the editor window's message path on the stand-in.
include(${PROJECT_SOURCE_DIR}/tests/graphics/support.cmake)
add_executable(bench_graphics_window ${CMAKE_CURRENT_LIST_DIR}/GraphicsWindowBenchmark.cpp
               ${PROJECT_SOURCE_DIR}/tests/graphics/window_test_support.cpp)
target_include_directories(bench_graphics_window PRIVATE ${PROJECT_SOURCE_DIR}/tests/graphics)
target_link_libraries(bench_graphics_window PRIVATE graphics_test_support platform_test win32standin benchmark::benchmark_main
                      ombrel_warnings)
target_compile_definitions(bench_graphics_window PRIVATE TEST_OUTPUT_DIR="${CMAKE_BINARY_DIR}/test-output")
