# The recording graphics back end, the test delegate and controls, shared by the tests and
# the benchmarks (never part of a deliverable).
include_guard(GLOBAL)
set(_gfx_support_dir ${CMAKE_CURRENT_LIST_DIR})
add_library(graphics_test_support STATIC ${_gfx_support_dir}/recording_gfx.cpp
            ${_gfx_support_dir}/test_editor.cpp)
target_include_directories(graphics_test_support PUBLIC ${_gfx_support_dir})
target_link_libraries(graphics_test_support PUBLIC graphics PRIVATE ombrel_warnings)
