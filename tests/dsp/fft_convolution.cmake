# FFT and partitioned convolution engine.
ombrel_add_test(dsp_fft
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/FftTest.cpp
  LIBS dsp)

# Runs alone in its process, so the tables are built while the threads race for them.
ombrel_add_test(dsp_fft_init_threads
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/FftInitThreadsTest.cpp
  LIBS dsp)

ombrel_add_test(dsp_convolution
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/ConvolutionEngineTest.cpp
  LIBS dsp)

ombrel_add_test(dsp_convolution_queues
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/ConvolutionQueuesTest.cpp
  LIBS dsp)

# Every instruction-set path of the transform against the portable one.
ombrel_add_test(dsp_fft_paths
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/FftPathsTest.cpp
  LIBS dsp)

# The real transforms on every instruction-set path against a direct DFT.
ombrel_add_test(dsp_fft_real
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/FftRealTest.cpp
  LIBS dsp)
