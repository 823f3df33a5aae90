# Two bundles built from different versions of this code, in one host process: each module
# must reach the stand-in of its own bundle. Two probe modules, each in a bundle beside a
# stand-in built from the same objects under another identity, stand for them.
set(_probe_dir ${CMAKE_CURRENT_LIST_DIR})
set(_probe_bundles ${CMAKE_CURRENT_BINARY_DIR}/standin-bundles)
set(_probe_targets)
foreach(_probe A B)
  set(_folder ${_probe_bundles}/Probe${_probe}.vst3/Contents/x86_64-linux)
  ombrel_win32standin_library(standin_probe_standin_${_probe} ${OMBREL_STANDIN_IDENTITY}-probe${_probe})
  set_target_properties(standin_probe_standin_${_probe} PROPERTIES LIBRARY_OUTPUT_DIRECTORY ${_folder})
  add_library(standin_probe_${_probe} MODULE ${_probe_dir}/standin_bundle_probe.cpp)
  target_link_libraries(standin_probe_${_probe} PRIVATE standin_probe_standin_${_probe} ombrel_warnings)
  set_target_properties(standin_probe_${_probe} PROPERTIES
    OUTPUT_NAME Probe${_probe}
    PREFIX ""
    CXX_VISIBILITY_PRESET hidden
    LIBRARY_OUTPUT_DIRECTORY ${_folder}
    BUILD_WITH_INSTALL_RPATH ON
    INSTALL_RPATH "$ORIGIN")
  list(APPEND _probe_targets standin_probe_${_probe})
endforeach()

if(NOT TARGET OmbrelV2nogpu_vst3)
  return()
endif()
ombrel_add_test(standin_bundles
  SOURCES ${_probe_dir}/standin_bundles_test.cpp
  LIBS win32standin ${CMAKE_DL_LIBS})
target_compile_definitions(standin_bundles PRIVATE
  "STANDIN_PROBE_A=\"$<TARGET_FILE:standin_probe_A>\""
  "STANDIN_PROBE_B=\"$<TARGET_FILE:standin_probe_B>\""
  "STANDIN_VST3_MODULE=\"$<TARGET_FILE:OmbrelV2nogpu_vst3>\""
  "STANDIN_FILE_NAME=\"$<TARGET_FILE_NAME:win32standin>\"")
add_dependencies(standin_bundles ${_probe_targets} OmbrelV2nogpu_vst3)
