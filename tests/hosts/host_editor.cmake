# The editor view through the tool's host on a built bundle: a test bundle of the wrapper's
# test plug-in with a small editor (the effect's own editor is drawn by the tool's editor
# command). Linux only: the host drives the stand-in's injected input and window pixels.
if(WIN32 OR NOT TARGET vst3host_tool OR NOT TARGET hosteditor OR NOT TARGET vst3_test_support)
  return()
endif()

set(_editor_bundle ${CMAKE_BINARY_DIR}/tests/OmbrelEditorTest.vst3)
add_library(OmbrelEditorTest_vst3 MODULE ${CMAKE_CURRENT_LIST_DIR}/editor_test_module.cpp
            ${PROJECT_SOURCE_DIR}/deliverables/vst3/ModuleAttach.cpp)
target_link_libraries(OmbrelEditorTest_vst3 PRIVATE vst3_test_support ombrel_warnings)
set_target_properties(OmbrelEditorTest_vst3 PROPERTIES
  OUTPUT_NAME OmbrelEditorTest
  PREFIX ""
  CXX_VISIBILITY_PRESET hidden
  VISIBILITY_INLINES_HIDDEN ON)
ombrel_linux_bundle(OmbrelEditorTest_vst3 ${_editor_bundle}
  ${PROJECT_SOURCE_DIR}/deliverables/vst3/exports.map "editor test")

ombrel_add_test(host_vst3_editor
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/host_editor_test.cpp
  LIBS vst3host_tool ombrel::cairo)
target_compile_definitions(host_vst3_editor PRIVATE
  "OMBREL_EDITOR_TEST_BUNDLE=\"${_editor_bundle}\""
  "TEST_OUTPUT_DIR=\"${CMAKE_BINARY_DIR}/test-output/host_editor\"")
add_dependencies(host_vst3_editor OmbrelEditorTest_vst3)
