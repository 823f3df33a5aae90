# Windows test programs run under Wine: each program is one ctest test (one process; listing
# and starting every test case through Wine would be slow), in a Wine prefix the build makes
# for itself, with its results written as GoogleTest XML for tools/wine-test-summary.sh.
set(OMBREL_WINE_PREFIX ${CMAKE_BINARY_DIR}/wine-prefix CACHE PATH "The tests' own Wine prefix")
set(OMBREL_WINE_RESULTS ${CMAKE_BINARY_DIR}/test-results)
file(MAKE_DIRECTORY ${OMBREL_WINE_RESULTS})
set(OMBREL_WINE_ENVIRONMENT
    "WINEPREFIX=${OMBREL_WINE_PREFIX}" "WINEDEBUG=-all" "WINEDLLOVERRIDES=mscoree,mshtml=")

# Every test program declares UTF-8 as its active code page, as the Linux build has it.
set(OMBREL_UTF8_MANIFEST ${PROJECT_SOURCE_DIR}/cmake/mingw/utf8.manifest)
configure_file(${PROJECT_SOURCE_DIR}/cmake/mingw/utf8-manifest.rc.in
               ${CMAKE_BINARY_DIR}/utf8-manifest.rc @ONLY)
set_source_files_properties(${CMAKE_BINARY_DIR}/utf8-manifest.rc PROPERTIES
                            OBJECT_DEPENDS ${OMBREL_UTF8_MANIFEST})

add_test(NAME wine_prefix
         COMMAND ${PROJECT_SOURCE_DIR}/tools/wine-prefix.sh ${OMBREL_WINE_PREFIX})
set_tests_properties(wine_prefix PROPERTIES FIXTURES_SETUP wine_prefix)

# ombrel_add_wine_program(target): gives a Windows program its manifest.
function(ombrel_add_wine_program target)
  target_sources(${target} PRIVATE ${CMAKE_BINARY_DIR}/utf8-manifest.rc)
endfunction()

# ombrel_register_wine_test(target [args...]): runs the program under Wine as one test.
function(ombrel_register_wine_test target)
  ombrel_add_wine_program(${target})
  # The result file is named relative to the working folder: GoogleTest on Windows takes a
  # path without a drive letter as relative.
  add_test(NAME ${target} COMMAND ${target} --gtest_output=xml:${target}.xml ${ARGN}
           WORKING_DIRECTORY ${OMBREL_WINE_RESULTS})
  # Wine can end a crashed program with status 0: its crash report fails the test.
  set_tests_properties(${target} PROPERTIES
    ENVIRONMENT "${OMBREL_WINE_ENVIRONMENT}"
    FAIL_REGULAR_EXPRESSION "wine: Unhandled"
    FIXTURES_REQUIRED wine_prefix)
endfunction()
