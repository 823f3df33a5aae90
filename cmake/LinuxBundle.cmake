# ombrel_linux_bundle(target bundle_dir exports label): places a deliverable's module in
# <bundle_dir>/Contents/x86_64-linux as a shared library that exports only what the export
# map lists, and copies beside it what a desktop system does not have: the Win32 stand-in
# and TinyXml (each under the name the module asks for, its SONAME), found through $ORIGIN.
# With OMBREL_SHIP_STRIPPED the module and the stand-in are stripped, their debug information
# kept in <bundle_dir>-debug (cmake/SplitDebug.cmake).
function(_ombrel_bundle_system_library target library_path module_dir label)
  get_filename_component(_real "${library_path}" REALPATH)
  execute_process(COMMAND objdump -p "${_real}" OUTPUT_VARIABLE _headers ERROR_QUIET)
  string(REGEX MATCH "SONAME +([^\n]+)" _match "${_headers}")
  if(CMAKE_MATCH_1)
    string(STRIP "${CMAKE_MATCH_1}" _soname)
  else()
    get_filename_component(_soname "${_real}" NAME)
  endif()
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E copy_if_different "${_real}" "${module_dir}/${_soname}"
    COMMENT "Copying ${_soname} into the ${label} bundle"
    VERBATIM)
endfunction()

function(ombrel_linux_bundle target bundle_dir exports label)
  set(_module_dir ${bundle_dir}/Contents/x86_64-linux)
  set_target_properties(${target} PROPERTIES
    SUFFIX ".so"
    LIBRARY_OUTPUT_DIRECTORY ${_module_dir}
    BUILD_WITH_INSTALL_RPATH ON
    INSTALL_RPATH "$ORIGIN"
    LINK_DEPENDS ${exports})
  target_link_options(${target} PRIVATE -Wl,-Bsymbolic -Wl,--version-script=${exports})
  if(NOT OMBREL_SANITIZE)
    target_link_options(${target} PRIVATE -Wl,--no-undefined)
  endif()
  get_target_property(_module_name ${target} OUTPUT_NAME)
  set(_standin ${_module_dir}/libwin32standin-${OMBREL_STANDIN_IDENTITY}.so)
  if(OMBREL_SHIP_STRIPPED)
    ombrel_ship_stripped(${target} ${bundle_dir} ${_module_dir}/${_module_name}.so)
    ombrel_ship_stripped(${target} ${bundle_dir} ${_standin} SOURCE $<TARGET_FILE:win32standin>)
  else()
    add_custom_command(TARGET ${target} POST_BUILD
      COMMAND ${CMAKE_COMMAND} -E copy_if_different $<TARGET_FILE:win32standin> ${_standin}
      COMMENT "Copying the Win32 stand-in into the ${label} bundle"
      VERBATIM)
  endif()

  find_package(PkgConfig REQUIRED)
  pkg_check_modules(BUNDLED_TINYXML REQUIRED tinyxml)
  foreach(_library ${BUNDLED_TINYXML_LINK_LIBRARIES})
    if(_library MATCHES "\\.so$")
      _ombrel_bundle_system_library(${target} "${_library}" "${_module_dir}" ${label})
    endif()
  endforeach()
endfunction()
