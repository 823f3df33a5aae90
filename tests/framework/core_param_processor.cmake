# Tests of the plug-in parameter and of the audio processor base.
set(_pp_dir ${CMAKE_CURRENT_LIST_DIR})

ombrel_add_test(framework_param
  SOURCES ${_pp_dir}/param_values_test.cpp ${_pp_dir}/param_init_test.cpp
          ${_pp_dir}/param_display_test.cpp ${_pp_dir}/param_locale_test.cpp
  LIBS framework)

ombrel_add_test(framework_processor
  SOURCES ${_pp_dir}/processor_io_test.cpp ${_pp_dir}/processor_block_test.cpp
          ${_pp_dir}/processor_bypass_test.cpp
  LIBS framework)
