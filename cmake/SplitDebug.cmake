# Shipped modules carry no debug information: it goes into a separate file per module, kept
# beside the bundle, which a debugger or a crash-report reader finds by the module's build id
# (a .build-id/xx/yyyy.debug entry under the debug folder) or by the module's debug link.
#
# ombrel_ship_stripped(target bundle_dir file [SOURCE source]): after <target> is built,
# moves the debug information of <file> (the target's own file, or a library copied into its
# bundle from <source>) into <bundle_dir>-debug/<the same place>.debug and strips <file> in place.
#
# OMBREL_SHIP_STRIPPED (on unless a sanitizer is built in: their reports read the debug
# information beside the module) turns this on.

# Script mode: -DOBJCOPY= -DFILE= -DDEBUG_FILE= -DDEBUG_ROOT= [-DSOURCE=] splits one module.
# SOURCE, if given, is copied to FILE first (a library shipped beside the module).
if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  if(SOURCE)
    execute_process(COMMAND "${CMAKE_COMMAND}" -E copy "${SOURCE}" "${FILE}" RESULT_VARIABLE _status)
    if(NOT _status EQUAL 0)
      message(FATAL_ERROR "Could not copy ${SOURCE} to ${FILE}")
    endif()
  endif()
  get_filename_component(_debug_folder "${DEBUG_FILE}" DIRECTORY)
  file(MAKE_DIRECTORY "${_debug_folder}")
  # Only the sections a module needs to run stay in it; everything a debugger reads moves.
  execute_process(COMMAND "${OBJCOPY}" --only-keep-debug "${FILE}" "${DEBUG_FILE}"
                  RESULT_VARIABLE _status)
  if(NOT _status EQUAL 0)
    message(FATAL_ERROR "Could not keep the debug information of ${FILE}")
  endif()
  execute_process(COMMAND "${OBJCOPY}" --strip-all
                          "--add-gnu-debuglink=${DEBUG_FILE}" "${FILE}"
                  RESULT_VARIABLE _status)
  if(NOT _status EQUAL 0)
    message(FATAL_ERROR "Could not strip ${FILE}")
  endif()
  # The build id, where the module has one, names the debug file for the build-id lookup.
  execute_process(COMMAND "${OBJCOPY}" --dump-section .note.gnu.build-id=${DEBUG_FILE}.id
                          "${FILE}" "${DEBUG_FILE}.scratch"
                  RESULT_VARIABLE _status OUTPUT_QUIET ERROR_QUIET)
  file(REMOVE "${DEBUG_FILE}.scratch")
  if(_status EQUAL 0 AND EXISTS "${DEBUG_FILE}.id")
    # An ELF note: name size, descriptor size, type (4 bytes each), "GNU\0", the id.
    file(READ "${DEBUG_FILE}.id" _note HEX)
    file(REMOVE "${DEBUG_FILE}.id")
    string(SUBSTRING "${_note}" 32 -1 _id)
    string(SUBSTRING "${_id}" 0 2 _head)
    string(SUBSTRING "${_id}" 2 -1 _tail)
    set(_entry "${DEBUG_ROOT}/.build-id/${_head}/${_tail}.debug")
    get_filename_component(_entry_folder "${_entry}" DIRECTORY)
    file(MAKE_DIRECTORY "${_entry_folder}")
    file(RELATIVE_PATH _target "${_entry_folder}" "${DEBUG_FILE}")
    # The entries of earlier builds of this module go: they would name today's debug file.
    file(GLOB _old_entries "${DEBUG_ROOT}/.build-id/*/*.debug")
    foreach(_old ${_old_entries})
      if(IS_SYMLINK "${_old}")
        get_filename_component(_old_folder "${_old}" DIRECTORY)
        file(READ_SYMLINK "${_old}" _old_target)
        get_filename_component(_old_target "${_old_target}" ABSOLUTE BASE_DIR "${_old_folder}")
        if(_old_target STREQUAL DEBUG_FILE)
          file(REMOVE "${_old}")
        endif()
      endif()
    endforeach()
    file(CREATE_LINK "${_target}" "${_entry}" SYMBOLIC)
  endif()
  return()
endif()

set(_ombrel_ship_stripped_default ON)
if(OMBREL_SANITIZE)
  set(_ombrel_ship_stripped_default OFF)
endif()
option(OMBREL_SHIP_STRIPPED "Strip the bundles' modules, their debug information in files beside the bundles"
       ${_ombrel_ship_stripped_default})
set(_ombrel_split_debug_script ${CMAKE_CURRENT_LIST_FILE})

# ombrel_ship_stripped(target bundle_dir file [SOURCE source]): see above. The debug folder
# is <bundle_dir>-debug and mirrors the bundle: <file>'s debug file has <file>'s place in it.
function(ombrel_ship_stripped target bundle_dir file)
  cmake_parse_arguments(S "" "SOURCE" "" ${ARGN})
  get_filename_component(_name "${file}" NAME)
  file(RELATIVE_PATH _inside "${bundle_dir}" "${file}")
  set(_source)
  if(S_SOURCE)
    set(_source "-DSOURCE=${S_SOURCE}")
  endif()
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND} "-DOBJCOPY=${CMAKE_OBJCOPY}" "-DFILE=${file}"
            "-DDEBUG_FILE=${bundle_dir}-debug/${_inside}.debug" "-DDEBUG_ROOT=${bundle_dir}-debug"
            ${_source} -P ${_ombrel_split_debug_script}
    COMMENT "Stripping ${_name}, its debug information beside the bundle"
    VERBATIM)
endfunction()
