# Tests of the VST3 wrapper on a small test plug-in: entry and factory, parameters and
# units, the object's life cycle, buses, processing, MIDI and the state stream.
if(NOT TARGET vst3wrapper)
  return()
endif()
set(_vst3_dir ${CMAKE_CURRENT_LIST_DIR})

add_library(vst3_test_support STATIC ${_vst3_dir}/vst3_test_plugin.cpp
            ${_vst3_dir}/vst3_test_editor.cpp ${_vst3_dir}/vst3_test_host.cpp)
target_include_directories(vst3_test_support PUBLIC ${_vst3_dir})
target_link_libraries(vst3_test_support PUBLIC vst3wrapper plugin PRIVATE ombrel_warnings)

ombrel_add_test(vst3_entry
  SOURCES ${_vst3_dir}/vst3_entry_test.cpp ${_vst3_dir}/vst3_test_module.cpp
  LIBS vst3_test_support)

ombrel_add_test(vst3_controller
  SOURCES ${_vst3_dir}/vst3_object_test.cpp ${_vst3_dir}/vst3_parameters_test.cpp
          ${_vst3_dir}/vst3_buses_test.cpp
  LIBS vst3_test_support)

ombrel_add_test(vst3_view
  SOURCES ${_vst3_dir}/vst3_view_test.cpp
  LIBS vst3_test_support)

ombrel_add_test(vst3_process
  SOURCES ${_vst3_dir}/vst3_process_test.cpp ${_vst3_dir}/vst3_midi_test.cpp
  LIBS vst3_test_support)

ombrel_add_test(vst3_state
  SOURCES ${_vst3_dir}/vst3_state_test.cpp
  LIBS vst3_test_support)

ombrel_add_test(vst3_host_faults
  SOURCES ${_vst3_dir}/vst3_host_faults_test.cpp
  LIBS vst3_test_support)

# Where the idle work runs in a Linux host (its run loop, on the stand-in's clock): Linux only.
if(NOT WIN32)
  ombrel_add_test(vst3_host_loop
    SOURCES ${_vst3_dir}/vst3_host_loop_test.cpp
    LIBS vst3_test_support)
  # The host menu's target on an open editor (injected input on the stand-in's window).
  ombrel_add_test(vst3_view_menu
    SOURCES ${_vst3_dir}/vst3_view_menu_test.cpp
    LIBS vst3_test_support)
endif()
