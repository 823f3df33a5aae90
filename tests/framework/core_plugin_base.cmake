# Tests of the plug-in class chain: editor delegate, plug-in base, API base, and a small
# test plug-in built on them with a stand-in wrapper.
set(_pb_dir ${CMAKE_CURRENT_LIST_DIR})

ombrel_add_test(framework_editor_delegate
  SOURCES ${_pb_dir}/delegate_test.cpp
  LIBS framework graphics)

ombrel_add_test(framework_plugin_base
  SOURCES ${_pb_dir}/plugin_base_state_test.cpp ${_pb_dir}/plugin_base_presets_test.cpp
          ${_pb_dir}/plugin_base_identity_test.cpp
  LIBS framework)

ombrel_add_test(framework_api_base
  SOURCES ${_pb_dir}/api_base_test.cpp ${_pb_dir}/api_base_idle_test.cpp
  LIBS framework)

ombrel_add_test(framework_test_plugin
  SOURCES ${_pb_dir}/test_plugin.cpp ${_pb_dir}/test_plugin_test.cpp
  LIBS framework)
