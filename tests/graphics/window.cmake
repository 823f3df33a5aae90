# The Windows editor window on the stand-in's window system: opening in a host window,
# injected input, the display tick, prompts and the platform services.
# They inject input and read pixels through the stand-in, which has no Windows form.
if(WIN32)
  return()
endif()
set(_window_dir ${CMAKE_CURRENT_LIST_DIR})
ombrel_add_test(graphics_window
  SOURCES ${_window_dir}/window_test_support.cpp ${_window_dir}/window_test.cpp ${_window_dir}/window_tick_test.cpp
          ${_window_dir}/window_services_test.cpp
          ${_window_dir}/window_dialogs_test.cpp
  LIBS graphics_test_support win32standin
  RESOURCES ${OMBREL_EDITOR_RESOURCES}
  LINUX_ONLY "injects input and reads window pixels through the Win32 stand-in's hooks")
if(TARGET graphics_window)
  target_compile_definitions(graphics_window PRIVATE TEST_OUTPUT_DIR="${CMAKE_BINARY_DIR}/test-output")
endif()
