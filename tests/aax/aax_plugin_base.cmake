# The effect built on the AAX plug-in base, in one process, and its GUI object's refresh.
if(NOT TARGET aaxwrapper OR NOT COMMAND ombrel_add_effect
   OR NOT EXISTS ${PROJECT_SOURCE_DIR}/plugin/OmbrelV2nogpu.h)
  return()
endif()

ombrel_add_test(aax_plugin_base
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/aax_plugin_base_test.cpp
  LIBS aaxwrapper)
target_include_directories(aax_plugin_base PRIVATE ${PROJECT_SOURCE_DIR}/tests/plugin)
# The GUI object's refresh is driven by the AAX test host's objects, a Linux tool.
if(NOT WIN32)
  target_sources(aax_plugin_base PRIVATE ${CMAKE_CURRENT_LIST_DIR}/aax_plugin_base_gui_test.cpp)
  target_link_libraries(aax_plugin_base PRIVATE aaxhost)
endif()
ombrel_add_effect(aax_plugin_base
  WRAPPER_HEADER framework/AAX/IPluginAAX.h
  WRAPPER_CLASS plugfw::IPluginAAX
  SETTINGS_SUBFOLDER AAX)
