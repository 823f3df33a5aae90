# The effect built on the AAX plug-in base, in one process.
if(NOT TARGET aaxwrapper OR NOT COMMAND ombrel_add_effect
   OR NOT EXISTS ${PROJECT_SOURCE_DIR}/plugin/OmbrelV2nogpu.h)
  return()
endif()

ombrel_add_test(aax_plugin_base
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/aax_plugin_base_test.cpp
  LIBS aaxwrapper)
target_include_directories(aax_plugin_base PRIVATE ${PROJECT_SOURCE_DIR}/tests/plugin)
ombrel_add_effect(aax_plugin_base
  WRAPPER_HEADER framework/AAX/IPluginAAX.h
  WRAPPER_CLASS plugfw::IPluginAAX
  SETTINGS_SUBFOLDER AAX)
