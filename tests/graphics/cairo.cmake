# The cairo back end on pixels, the shared caches and the frame loop, with the editor's own
# bitmaps and fonts in the test module's resources.
set(_cairo_dir ${CMAKE_CURRENT_LIST_DIR})
ombrel_add_test(graphics_cairo
  SOURCES ${_cairo_dir}/cairo_test_gfx.cpp ${_cairo_dir}/cairo_drawing_test.cpp ${_cairo_dir}/cairo_resources_test.cpp
          ${_cairo_dir}/cairo_api_test.cpp ${_cairo_dir}/cairo_fonts_test.cpp
  LIBS graphics_test_support win32platform
  RESOURCES ${OMBREL_EDITOR_RESOURCES}
    ${_cairo_dir}/data/broken.png ${_cairo_dir}/data/broken.svg ${_cairo_dir}/data/icon.svg)
target_compile_definitions(graphics_cairo PRIVATE
  TEST_OUTPUT_DIR="${CMAKE_BINARY_DIR}/test-output"
  LED_CLIP_PNG="${OMBREL_RESOURCES_DIR}/images/led_clip@2x.png")
