# Speed of event dispatch through an editor of 30 controls on the recording back end.
if(NOT TARGET graphics_test_support)
  set(_gfx_test_dir ${PROJECT_SOURCE_DIR}/tests/graphics)
  add_library(graphics_test_support STATIC ${_gfx_test_dir}/recording_gfx.cpp ${_gfx_test_dir}/test_editor.cpp)
  target_include_directories(graphics_test_support PUBLIC ${_gfx_test_dir})
  target_link_libraries(graphics_test_support PUBLIC graphics PRIVATE ombrel_warnings)
endif()
add_executable(bench_graphics ${CMAKE_CURRENT_LIST_DIR}/GraphicsEventsBenchmark.cpp)
target_link_libraries(bench_graphics PRIVATE graphics_test_support benchmark::benchmark_main ombrel_warnings)
