# Tests of the framework's lowest layer: buffers, strings, lists, state, queues, host
# identification, resources, folders, conversions and the idle timer.
set(_fw_dir ${CMAKE_CURRENT_LIST_DIR})

ombrel_add_test(framework_buffers
  SOURCES ${_fw_dir}/heap_buffer_test.cpp ${_fw_dir}/text_buffer_test.cpp ${_fw_dir}/containers_test.cpp
  LIBS framework)

ombrel_add_test(framework_directory_scanner
  SOURCES ${_fw_dir}/directory_scanner_test.cpp
  LIBS framework)

ombrel_add_test(framework_state
  SOURCES ${_fw_dir}/state_chunk_test.cpp ${_fw_dir}/ring_queue_test.cpp
  LIBS framework)

ombrel_add_test(framework_host_identification
  SOURCES ${_fw_dir}/host_identification_test.cpp
  LIBS framework)

ombrel_add_test(framework_resources
  SOURCES ${_fw_dir}/resources_test.cpp
  LIBS framework
  RESOURCES ${_fw_dir}/resources/knob.png ${_fw_dir}/resources/tiny.dat)
target_compile_definitions(framework_resources PRIVATE OMBREL_TEST_RESOURCES="${_fw_dir}/resources")

ombrel_add_test(framework_folders
  SOURCES ${_fw_dir}/folders_test.cpp ${_fw_dir}/text_conversion_test.cpp
  LIBS framework)

ombrel_add_test(framework_timer
  SOURCES ${_fw_dir}/timer_test.cpp
  LIBS framework)
