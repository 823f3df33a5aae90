# Graphics core: value types, popup menus, controls, the graphics object, event dispatch,
# resizing and the editor delegate, driven through a recording test back end.
set(_gfx_dir ${CMAKE_CURRENT_LIST_DIR})

ombrel_add_test(graphics_values
  SOURCES ${_gfx_dir}/value_types_test.cpp ${_gfx_dir}/popup_menu_test.cpp
  LIBS graphics)
