# Tests of the built VST3 bundle, loaded as a host loads it.
if(NOT TARGET OmbrelV2nogpu_vst3)
  return()
endif()

if(WIN32)
  return()  # the Windows bundle has its own loader test (tests/windows)
endif()

# The bundle test also writes the reference renders the Windows loader test compares with.
ombrel_add_test(vst3_bundle
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/vst3_bundle_test.cpp ${CMAKE_CURRENT_LIST_DIR}/reference_render.cpp
  LIBS vst3sdk ${CMAKE_DL_LIBS})
target_compile_definitions(vst3_bundle PRIVATE
  "OMBREL_VST3_MODULE_PATH=\"$<TARGET_FILE:OmbrelV2nogpu_vst3>\""
  "OMBREL_STANDIN_FILE_NAME=\"$<TARGET_FILE_NAME:win32standin>\""
  "OMBREL_REFERENCE_RENDERS=\"${CMAKE_BINARY_DIR}/reference/vst3_renders.bin\"")
add_dependencies(vst3_bundle OmbrelV2nogpu_vst3)
