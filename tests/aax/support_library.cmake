# The AAX support library on its own: result codes, exceptions and checked results,
# interface holders, strings, the object model and the host-services proxy.
if(NOT TARGET aaxlibrary OR (NOT WIN32 AND NOT TARGET aaxhost))
  return()
endif()

ombrel_add_test(aax_support_library
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/aax_results_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/aax_holders_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/aax_string_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/aax_object_model_test.cpp
  LIBS aaxlibrary aaxhost
  LINUX_ONLY "${OMBREL_AAX_HOST_ONLY}")

# The effect-GUI object and the editor glue, with a small plug-in of the AAX plug-in base.
if(TARGET aaxwrapper)
  ombrel_add_test(aax_effect_gui
    SOURCES
      ${CMAKE_CURRENT_LIST_DIR}/effect_gui_test.cpp
      ${CMAKE_CURRENT_LIST_DIR}/gui_test_plugin.cpp
    LIBS aaxwrapper aaxhost
    LINUX_ONLY "${OMBREL_AAX_HOST_ONLY}")
endif()

# The framework's delivery of synchronized parameter values to the audio thread.
if(TARGET aaxwrapper)
  ombrel_add_test(aax_synchronized_values
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/synchronized_values_test.cpp
    LIBS aaxwrapper aaxhost
    LINUX_ONLY "${OMBREL_AAX_HOST_ONLY}")
endif()

# The faces the host holds, the process procedure included, answer a result code for
# whatever the objects behind them raise.
if(TARGET aaxwrapper)
  ombrel_add_test(aax_host_boundary
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/host_boundary_test.cpp
    LIBS aaxwrapper)
endif()

# The road of one block from the host into a plug-in of the AAX plug-in base: transport,
# block length, channel layout and side chain.
if(TARGET aaxwrapper)
  ombrel_add_test(aax_audio_road
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/audio_road_test.cpp
    LIBS aaxwrapper aaxhost
    LINUX_ONLY "${OMBREL_AAX_HOST_ONLY}")
endif()
