# The process procedure of the effect on the AAX plug-in base allocates nothing in steady
# state. Replaces the allocator for this program alone.
if(NOT TARGET aaxwrapper OR NOT COMMAND ombrel_add_effect
   OR NOT EXISTS ${PROJECT_SOURCE_DIR}/plugin/OmbrelV2nogpu.h)
  return()
endif()

ombrel_add_test(aax_process_alloc
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/aax_process_alloc_test.cpp
  LIBS aaxwrapper)
target_include_directories(aax_process_alloc PRIVATE ${PROJECT_SOURCE_DIR}/tests/plugin)
ombrel_add_effect(aax_process_alloc
  WRAPPER_HEADER framework/AAX/IPluginAAX.h
  WRAPPER_CLASS plugfw::IPluginAAX
  SETTINGS_SUBFOLDER AAX)
