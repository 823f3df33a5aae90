// Small signal helpers shared by the plug-in's filters: multichannel sample buffers,
// analysis windows, sinc, an in-place complex/real Fourier transform and polar/rectangular
// conversion of interleaved pairs.
#pragma once

#include <memory>

// Channel buffers: n pointers, each to m doubles (values not initialised). Null when an
// allocation fails or a count is negative; nothing stays allocated then.
double** AllocChannelBuffers(int samples, int channels);
void ZeroChannelBuffers(double** buffers, int samples, int channels);
// Copies m samples of each channel whose source and destination both exist, writing from
// the destination offset on.
void CopyChannelBuffers(const double* const* source, double* const* destination, int samples, int channels,
                        int destinationOffset);
void CopyChannelBuffer(const double* source, double* destination, int samples, int destinationOffset);
void FreeChannelBuffers(double** buffers, int channels);

// Window kinds of MakeWindow.
enum WindowKind {
  kWindowHamming = 0,
  kWindowBlackman = 1,
  kWindowKaiser4 = 2,
  kWindowKaiser5 = 3,
  kWindowKaiser6 = 4,
  kWindowKaiser8 = 5,
  kWindowRectangular = 6,
  kWindowHann = 7,
  kWindowTriangular = 8,
  kWindowBlackmanHarris4 = 9,
  kWindowFlatTop = 10,
  kWindowHannSquared = 11,
  kWindowSinc = 12,
  kWindowBlackmanHarris7 = 13,
};

// A window of n values (n at least 2, else null); an unknown kind gives the Hamming-type
// window. With normalise the values sum to 1.
std::unique_ptr<double[]> MakeWindow(int n, int kind, bool normalise);
// Fills the array with a Kaiser-type window and returns it; null (array untouched) for a
// null array or n below 2.
double* KaiserWindow(double* window, int n, double beta, bool normalise);

double Sinc(double x);
double PowInt(double x, int n);

// In-place transform of nn complex values stored as (re, im) pairs, computing
// sum x[j] exp(+i dir 2 pi j k / nn); direction -1 also scales by 1/nn. False (data
// untouched) unless nn is a power of two, dir is +1 or -1 and data is given.
bool ComplexFourierTransform(double* data, int nn, int direction);
// In-place transform of n real samples (data holds n + 2 doubles): bins 0..n/2 as pairs,
// bin n/2 in the extra pair at n. Direction -1 inverts that layout back to samples.
// False (data untouched) unless n is a power of two of at least 4.
bool RealFourierTransform(double* data, int n, int direction);

// Convert count / 2 interleaved pairs; overlapping ranges of one array convert correctly.
void PolarToRectangular(const double* source, int sourceStart, double* destination, int destinationStart, int count);
void RectangularToPolar(const double* source, int sourceStart, double* destination, int destinationStart, int count);
