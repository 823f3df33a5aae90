# Tests of the Win32 stand-in (platform/win32).
set(_standin_dir ${CMAKE_CURRENT_LIST_DIR})

# A loadable module with its own resource table.
add_library(standin_test_module MODULE ${_standin_dir}/standin_test_module.cpp)
set_target_properties(standin_test_module PROPERTIES CXX_VISIBILITY_PRESET hidden)
target_link_libraries(standin_test_module PRIVATE ombrel_warnings)
ombrel_embed_resources(standin_test_module SHARED.TXT=${_standin_dir}/data/module_shared.txt)

ombrel_add_test(standin_tests
  SOURCES
    ${_standin_dir}/standin_conversion_test.cpp
    ${_standin_dir}/standin_sync_test.cpp
    ${_standin_dir}/standin_files_test.cpp
    ${_standin_dir}/standin_resources_test.cpp
    ${_standin_dir}/standin_shell_folders_test.cpp
    ${_standin_dir}/standin_messages_test.cpp
    ${_standin_dir}/standin_faults_test.cpp
    ${_standin_dir}/standin_windows_test.cpp
    ${_standin_dir}/standin_dialogs_test.cpp
  LIBS win32standin
  RESOURCES
    ${_standin_dir}/data/background@2x.png
    data/tiny.bin
    ${_standin_dir}/data/bytes.bin
    VERDANA.TTF=${_standin_dir}/data/bytes.bin
    ${_standin_dir}/data/empty.txt
    ${_standin_dir}/data/shared.txt)
target_include_directories(standin_tests PRIVATE ${_standin_dir})
target_compile_definitions(standin_tests PRIVATE
  STANDIN_TEST_DATA="${_standin_dir}/data"
  STANDIN_TEST_MODULE="$<TARGET_FILE:standin_test_module>")
add_dependencies(standin_tests standin_test_module)
