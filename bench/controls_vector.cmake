# Drawing the gallery of vector and SVG controls through the cairo back end at scale 2.
include(${PROJECT_SOURCE_DIR}/tests/graphics/support.cmake)
set(_vector_gallery_dir ${PROJECT_SOURCE_DIR}/tests/controls)
add_executable(bench_controls_vector ${CMAKE_CURRENT_LIST_DIR}/ControlsVectorGalleryBenchmark.cpp
               ${_vector_gallery_dir}/vector_gallery.cpp ${PROJECT_SOURCE_DIR}/tests/graphics/cairo_test_gfx.cpp)
target_include_directories(bench_controls_vector PRIVATE ${PROJECT_SOURCE_DIR}/tests/graphics ${_vector_gallery_dir})
target_compile_definitions(bench_controls_vector PRIVATE TEST_OUTPUT_DIR="${CMAKE_BINARY_DIR}/test-output")
target_link_libraries(bench_controls_vector PRIVATE graphics_test_support win32platform benchmark::benchmark_main
                      ombrel_warnings)
file(GLOB _vector_gallery_svgs ${_vector_gallery_dir}/vector_svg/*.svg)
ombrel_embed_resources(bench_controls_vector ${OMBREL_EDITOR_RESOURCES} ${_vector_gallery_svgs})
