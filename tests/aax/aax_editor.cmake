# The effect's editor through the AAX host tool against the VST3 host tool: the same
# picture at the same setting and scale.
if(NOT TARGET aaxhost_tool OR NOT TARGET OmbrelV2nogpu_aax OR NOT TARGET ombrel-vst3-host
   OR NOT TARGET OmbrelV2nogpu_vst3)
  return()
endif()

ombrel_add_test(aax_editor
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/aax_editor_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/aax_bundle_support.cpp
  LIBS aaxhost_tool ombrel::cairo)
ombrel_aax_bundle_program(aax_editor
  "OMBREL_TEST_VST3_TOOL=\"$<TARGET_FILE:ombrel-vst3-host>\""
  "TEST_OUTPUT_DIR=\"${CMAKE_BINARY_DIR}/test-output/aax_editor\"")
add_dependencies(aax_editor OmbrelV2nogpu_vst3 ombrel-vst3-host)

# The AAX host tool against the VST3 host tool: the same renders at the ends of the sample
# rates the effect runs at.
ombrel_add_test(aax_host_tools
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/aax_host_tools_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/aax_bundle_support.cpp
  LIBS aaxhost_tool)
ombrel_aax_bundle_program(aax_host_tools "OMBREL_TEST_VST3_TOOL=\"$<TARGET_FILE:ombrel-vst3-host>\""
  "OMBREL_TEST_REFUSE_MODE_CHANGES=\"$<TARGET_FILE:refuse_mode_changes>\""
  "OMBREL_TEST_HOLD_AT_LATE_WRITE=\"$<TARGET_FILE:hold_at_late_write>\"")
add_dependencies(aax_host_tools OmbrelV2nogpu_vst3 ombrel-vst3-host refuse_mode_changes hold_at_late_write)
