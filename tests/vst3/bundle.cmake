# Tests of the built VST3 bundle, loaded as a host loads it.
if(NOT TARGET OmbrelV2nogpu_vst3)
  return()
endif()

ombrel_add_test(vst3_bundle
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/vst3_bundle_test.cpp
  LIBS vst3sdk ${CMAKE_DL_LIBS})
target_compile_definitions(vst3_bundle PRIVATE
  "OMBREL_VST3_MODULE_PATH=\"$<TARGET_FILE:OmbrelV2nogpu_vst3>\"")
add_dependencies(vst3_bundle OmbrelV2nogpu_vst3)
