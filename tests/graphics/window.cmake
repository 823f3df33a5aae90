# The Windows editor window in a host window: opening, injected input, the display tick,
# prompts and the platform services. What only the Win32 stand-in can do (scripted answers of
# a person, fault injection, chosen settings) is skipped on Windows, test by test.
set(_window_dir ${CMAKE_CURRENT_LIST_DIR})
ombrel_add_test(graphics_window
  SOURCES ${_window_dir}/window_test_support.cpp ${_window_dir}/window_test.cpp ${_window_dir}/window_tick_test.cpp
          ${_window_dir}/window_services_test.cpp
          ${_window_dir}/window_dialogs_test.cpp ${_window_dir}/window_platform_test.cpp
  LIBS graphics_test_support
  RESOURCES ${OMBREL_EDITOR_RESOURCES}
  DISPLAY
  DPI_192_TESTS "Dpis/*:Window.DrawScaleAndWindowSize:Scripts/WindowInput.*")
target_compile_definitions(graphics_window PRIVATE TEST_OUTPUT_DIR="${CMAKE_BINARY_DIR}/test-output")
