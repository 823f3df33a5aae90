# Tests of the plug-in's state: data folders and settings, XML presets, the state block,
# preset records, and a bounded mutation fuzz of the state reader.
set(_state_dir ${CMAKE_CURRENT_LIST_DIR})
set(_state_plugin ${_state_dir}/state_test_plugin.cpp)

ombrel_add_test(plugin_settings
  SOURCES ${_state_dir}/settings_test.cpp ${_state_plugin}
  LIBS plugin)

ombrel_add_test(plugin_xml_presets
  SOURCES ${_state_dir}/xml_value_text_test.cpp ${_state_dir}/xml_presets_test.cpp
          ${_state_dir}/xml_preset_files_test.cpp ${_state_plugin}
  LIBS plugin)

ombrel_add_test(plugin_state_chunk
  SOURCES ${_state_dir}/state_chunk_test.cpp ${_state_dir}/state_chunk_bad_input_test.cpp
          ${_state_plugin}
  LIBS plugin)

ombrel_add_test(plugin_preset_records
  SOURCES ${_state_dir}/preset_records_test.cpp ${_state_plugin}
  LIBS plugin)

ombrel_add_test(plugin_state_fuzz
  SOURCES ${_state_dir}/state_fuzz_test.cpp ${_state_plugin}
  LIBS plugin)

# A libFuzzer target of the state reader, for longer local runs. Configure with clang
# and, for coverage of our code, -DOMBREL_SANITIZE=address,fuzzer-no-link.
option(OMBREL_BUILD_FUZZERS "Build the libFuzzer targets (clang only)" OFF)
if(OMBREL_BUILD_FUZZERS AND CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  add_executable(plugin_state_chunk_fuzzer ${_state_dir}/fuzz/state_chunk_fuzzer.cpp
                 ${_state_plugin})
  target_include_directories(plugin_state_chunk_fuzzer PRIVATE ${_state_dir})
  target_link_libraries(plugin_state_chunk_fuzzer PRIVATE plugin ombrel_warnings)
  target_compile_options(plugin_state_chunk_fuzzer PRIVATE -fsanitize=fuzzer,address)
  target_link_options(plugin_state_chunk_fuzzer PRIVATE -fsanitize=fuzzer,address)
endif()
