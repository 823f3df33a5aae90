# Tests of the plug-in base's periphery: parameter runs, VST2 program and bank files,
# and preset source dumps.
set(_periphery_dir ${CMAKE_CURRENT_LIST_DIR})

ombrel_add_test(framework_param_ranges
  SOURCES ${_periphery_dir}/param_ranges_test.cpp
  LIBS framework)

ombrel_add_test(framework_program_files
  SOURCES ${_periphery_dir}/program_files_save_test.cpp
          ${_periphery_dir}/program_files_load_test.cpp
  LIBS framework)

ombrel_add_test(framework_preset_dumps
  SOURCES ${_periphery_dir}/preset_dumps_test.cpp
  LIBS framework)
