# Speed of event dispatch through an editor of 30 controls on the recording back end.
include(${PROJECT_SOURCE_DIR}/tests/graphics/support.cmake)
add_executable(bench_graphics ${CMAKE_CURRENT_LIST_DIR}/GraphicsEventsBenchmark.cpp)
target_link_libraries(bench_graphics PRIVATE graphics_test_support benchmark::benchmark_main ombrel_warnings)
