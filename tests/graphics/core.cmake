# Graphics core: value types, popup menus, controls, the graphics object, event dispatch,
# resizing and the editor delegate, driven through a recording test back end.
set(_gfx_dir ${CMAKE_CURRENT_LIST_DIR})

ombrel_add_test(graphics_values
  SOURCES ${_gfx_dir}/value_types_test.cpp ${_gfx_dir}/popup_menu_test.cpp
  LIBS graphics)

include(${_gfx_dir}/support.cmake)

ombrel_add_test(graphics_controls
  SOURCES ${_gfx_dir}/controls_test.cpp ${_gfx_dir}/control_removal_test.cpp
  LIBS graphics_test_support)

ombrel_add_test(graphics_drawing_rules
  SOURCES ${_gfx_dir}/drawing_rules_test.cpp
  LIBS graphics_test_support)

ombrel_add_test(graphics_events
  SOURCES ${_gfx_dir}/event_dispatch_test.cpp ${_gfx_dir}/resize_test.cpp
  LIBS graphics_test_support)

ombrel_add_test(graphics_editor_delegate
  SOURCES ${_gfx_dir}/editor_delegate_test.cpp
  LIBS graphics_test_support)
