# Tilt filters: signal toolkit, biquad designs, IIR tilt filter bank and FIR tilt filter.
ombrel_add_test(plugin_toolkit
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/ToolkitTest.cpp
  LIBS plugin)

ombrel_add_test(plugin_biquads
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/BiquadDesignsTest.cpp
  LIBS plugin)

ombrel_add_test(plugin_iir_tilt
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/IirTiltTest.cpp
  LIBS plugin)

ombrel_add_test(plugin_fir_tilt
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/FirTiltTest.cpp
  LIBS plugin)
