# The effect class on the stand-in wrapper: parameters, reactions, the block chain,
# latency, idle work, and the audio thread's allocation and locking.
set(_effect_dir ${CMAKE_CURRENT_LIST_DIR})

add_library(effect_test_plugin STATIC ${_effect_dir}/effect_test_wrapper.cpp)
target_include_directories(effect_test_plugin PUBLIC ${_effect_dir})
ombrel_add_effect(effect_test_plugin
  WRAPPER_HEADER tests/plugin/effect_test_wrapper.h
  WRAPPER_CLASS effect_test::EffectTestWrapper
  SETTINGS_SUBFOLDER VST3)

ombrel_add_test(plugin_effect_params
  SOURCES ${_effect_dir}/effect_params_test.cpp
  LIBS effect_test_plugin)

ombrel_add_test(plugin_effect_reactions
  SOURCES ${_effect_dir}/effect_reactions_test.cpp
  LIBS effect_test_plugin)

ombrel_add_test(plugin_effect_chain
  SOURCES ${_effect_dir}/effect_chain_test.cpp
  LIBS effect_test_plugin)

ombrel_add_test(plugin_effect_latency
  SOURCES ${_effect_dir}/effect_latency_test.cpp
  LIBS effect_test_plugin)

ombrel_add_test(plugin_effect_idle
  SOURCES ${_effect_dir}/effect_idle_test.cpp
  LIBS effect_test_plugin)

# Replaces the allocator for this program alone.
ombrel_add_test(plugin_effect_alloc
  SOURCES ${_effect_dir}/effect_alloc_test.cpp
  LIBS effect_test_plugin)

ombrel_add_test(plugin_effect_editor
  SOURCES ${_effect_dir}/effect_editor_test.cpp
  LIBS effect_test_plugin graphics_test_support)
