# Windows test programs run under Wine: each program is one ctest test (one process; listing
# and starting every test case through Wine would be slow), in a Wine prefix the build makes
# for itself, with its results written as GoogleTest XML for tools/wine-test-summary.sh.
set(OMBREL_WINE_PREFIX ${CMAKE_BINARY_DIR}/wine-prefix CACHE PATH "The tests' own Wine prefix")
set(OMBREL_WINE_RESULTS ${CMAKE_BINARY_DIR}/test-results)
file(MAKE_DIRECTORY ${OMBREL_WINE_RESULTS})
# The environment of a test program under Wine in the prefix.
function(_ombrel_wine_environment out prefix)
  set(${out} "WINEPREFIX=${prefix}" "WINEDEBUG=-all" "WINEDLLOVERRIDES=mscoree,mshtml=" PARENT_SCOPE)
endfunction()
_ombrel_wine_environment(OMBREL_WINE_ENVIRONMENT ${OMBREL_WINE_PREFIX})

# A resource script that embeds the manifest in a program.
function(_ombrel_manifest_rc manifest rc)
  set(OMBREL_UTF8_MANIFEST ${manifest})
  configure_file(${PROJECT_SOURCE_DIR}/cmake/mingw/utf8-manifest.rc.in ${rc} @ONLY)
  set_source_files_properties(${rc} PROPERTIES OBJECT_DEPENDS ${manifest})
endfunction()
# Every test program declares UTF-8 as its active code page, as the Linux build has it; the
# programs that open windows are also aware of the system's DPI, as hosts are.
_ombrel_manifest_rc(${PROJECT_SOURCE_DIR}/cmake/mingw/utf8.manifest ${CMAKE_BINARY_DIR}/utf8-manifest.rc)
_ombrel_manifest_rc(${PROJECT_SOURCE_DIR}/cmake/mingw/display-test.manifest
                    ${CMAKE_BINARY_DIR}/display-test-manifest.rc)

add_test(NAME wine_prefix
         COMMAND ${PROJECT_SOURCE_DIR}/tools/wine-prefix.sh ${OMBREL_WINE_PREFIX})
set_tests_properties(wine_prefix PROPERTIES FIXTURES_SETUP wine_prefix)

# The programs that create and paint windows run on a virtual X display (Wine cannot create
# a window without one), in a prefix of their own whose desktop always has that display; a
# second prefix has a system DPI of 192, for the tests that need a window at that DPI. They
# run one at a time: the cursor, the focus and the active window are shared by everything on
# a display, and the tests inject input through them.
set(OMBREL_WINE_DISPLAY_PREFIX ${CMAKE_BINARY_DIR}/wine-prefix-display CACHE PATH
    "The Wine prefix of the tests that need a display")
set(OMBREL_WINE_DISPLAY_PREFIX_192 ${CMAKE_BINARY_DIR}/wine-prefix-display-192 CACHE PATH
    "The Wine prefix (system DPI 192) of the tests that need a display at that DPI")
set(OMBREL_WINE_DISPLAY_STATE ${CMAKE_BINARY_DIR}/wine-display)
_ombrel_wine_environment(OMBREL_WINE_DISPLAY_ENVIRONMENT ${OMBREL_WINE_DISPLAY_PREFIX})
_ombrel_wine_environment(OMBREL_WINE_DISPLAY_ENVIRONMENT_192 ${OMBREL_WINE_DISPLAY_PREFIX_192})
# The window tests' program is told it runs on Windows 10, so that its display tick runs on the
# vertical-blank thread; the editor programs get the prefix's default (Windows 7) and tick by
# the window timer.
add_test(NAME wine_display_start
         COMMAND ${PROJECT_SOURCE_DIR}/tools/wine-display.sh start ${OMBREL_WINE_DISPLAY_STATE}
                 96 ${OMBREL_WINE_DISPLAY_PREFIX} 192 ${OMBREL_WINE_DISPLAY_PREFIX_192}
                 --win10 graphics_window.exe)
add_test(NAME wine_display_stop
         COMMAND ${PROJECT_SOURCE_DIR}/tools/wine-display.sh stop ${OMBREL_WINE_DISPLAY_STATE}
                 ${OMBREL_WINE_DISPLAY_PREFIX} ${OMBREL_WINE_DISPLAY_PREFIX_192})
set_tests_properties(wine_display_start PROPERTIES FIXTURES_SETUP wine_display)
set_tests_properties(wine_display_stop PROPERTIES FIXTURES_CLEANUP wine_display)

# ombrel_add_wine_program(target [manifest.rc]): gives a Windows program its manifest.
function(ombrel_add_wine_program target)
  set(_manifest ${CMAKE_BINARY_DIR}/utf8-manifest.rc)
  if(ARGC GREATER 1)
    set(_manifest ${ARGV1})
  endif()
  target_sources(${target} PRIVATE ${_manifest})
endfunction()

# Registers a display test: the program on the virtual display, in the prefix the environment
# names. Wine can end a crashed program with status 0: its crash report fails the test.
function(_ombrel_add_display_test name target environment)
  add_test(NAME ${name}
           COMMAND ${PROJECT_SOURCE_DIR}/tools/wine-display.sh run ${OMBREL_WINE_DISPLAY_STATE}
                   ${CMAKE_CROSSCOMPILING_EMULATOR} $<TARGET_FILE:${target}> --gtest_output=xml:${name}.xml
                   ${ARGN}
           WORKING_DIRECTORY ${OMBREL_WINE_RESULTS})
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "${environment}"
    FIXTURES_REQUIRED wine_display
    RESOURCE_LOCK wine_display
    FAIL_REGULAR_EXPRESSION "wine: Unhandled")
endfunction()

# ombrel_register_wine_test(target [DISPLAY [DPI_192_TESTS filter]] [args...]): runs the
# program under Wine as one test; with DISPLAY, on the virtual display (for programs that
# create and paint windows), and the tests the GoogleTest filter names once more at a system
# DPI of 192 (as `<target>_dpi192`).
function(ombrel_register_wine_test target)
  cmake_parse_arguments(W "DISPLAY" "DPI_192_TESTS" "" ${ARGN})
  if(W_DISPLAY)
    ombrel_add_wine_program(${target} ${CMAKE_BINARY_DIR}/display-test-manifest.rc)
    _ombrel_add_display_test(${target} ${target} "${OMBREL_WINE_DISPLAY_ENVIRONMENT}" ${W_UNPARSED_ARGUMENTS})
    if(W_DPI_192_TESTS)
      _ombrel_add_display_test(${target}_dpi192 ${target} "${OMBREL_WINE_DISPLAY_ENVIRONMENT_192}"
                               --gtest_filter=${W_DPI_192_TESTS} ${W_UNPARSED_ARGUMENTS})
    endif()
    return()
  endif()
  ombrel_add_wine_program(${target})
  # The result file is named relative to the working folder: GoogleTest on Windows takes a
  # path without a drive letter as relative.
  add_test(NAME ${target} COMMAND ${target} --gtest_output=xml:${target}.xml ${W_UNPARSED_ARGUMENTS}
           WORKING_DIRECTORY ${OMBREL_WINE_RESULTS})
  # Wine can end a crashed program with status 0: its crash report fails the test.
  set_tests_properties(${target} PROPERTIES
    ENVIRONMENT "${OMBREL_WINE_ENVIRONMENT}"
    FAIL_REGULAR_EXPRESSION "wine: Unhandled"
    FIXTURES_REQUIRED wine_prefix)
endfunction()
