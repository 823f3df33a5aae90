/*
 * Allocates and copies multichannel buffers, builds analysis windows, and transforms or converts
 * interleaved pairs. A window is filled value by value or, for the Kaiser kinds, by a routine of
 * its own, and is then scaled if asked. The real transform treats n samples as n/2 complex values,
 * runs the complex transform on them and separates the mixed spectra afterwards; its inverse takes
 * those steps in reverse order. The functions keep no state between calls.
 */
#include "plugin/filters/SignalToolkit.h"

#include <cmath>
#include <cstring>
#include <new>
#include <utility>

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kTwoPi = 2.0 * kPi;

// n & (n - 1) clears the lowest set bit, so only a power of two leaves 0: 8 & 7 is 0, but 6 & 5 is
// 4.
bool IsPowerOfTwo(int n) { return n > 0 && (n & (n - 1)) == 0; }

// Modified Bessel function of the first kind, order 0, by its power series.
double BesselI0(double x) {
  double sum = 1.0;
  double term = 1.0;
  const double half = x / 2.0;
  for (int k = 1;; ++k) {
    const double factor = half / k;
    // Term k is ((x/2)^k / k!)^2, built from the term before it, so no factorial is computed that
    // could overflow.
    term *= factor * factor;
    sum += term;
    // A term this small relative to the sum is below double precision and can no longer change it.
    if (term < 1e-21 * sum) break;
  }
  return sum;
}

void NormaliseToUnitSum(double* values, int n) {
  double sum = 0.0;
  for (int i = 0; i < n; ++i) sum += values[i];
  // Values that sum to 0 stay as they are, which avoids a division by zero.
  if (sum == 0.0) return;
  for (int i = 0; i < n; ++i) values[i] /= sum;
}

// Adds the cosine terms with alternating signs, a0 - a1 cos(p) + a2 cos(2p) and so on. At phase pi
// the signs cancel and the result is the plain sum of the coefficients, 4.636 for the flat-top
// table.
double CosineSum(const double* coefficients, int count, double phase) {
  double value = 0.0;
  double sign = 1.0;
  for (int k = 0; k < count; ++k) {
    value += sign * coefficients[k] * std::cos(k * phase);
    sign = -sign;
  }
  return value;
}

double WindowValue(int kind, int i, int n) {
  // The phase runs from 0 at the first value to 2 pi at the last, which needs n of at least 2.
  const double c = kTwoPi / (n - 1);
  const double phase = i * c;
  switch (kind) {
    case kWindowBlackman:
      return 0.42 - 0.5 * std::cos(phase) + 0.08 * std::cos(2.0 * phase);
    case kWindowRectangular:
      return 1.0;
    case kWindowHann:
      return 0.5 - 0.5 * std::cos(phase);
    case kWindowTriangular:
      // For n = 5 this gives 0, 0.5, 1, 0.5, 0.
      return 1.0 - 2.0 * std::fabs(i - (n - 1) / 2.0) / (n - 1);
    case kWindowBlackmanHarris4: {
      static const double k4[] = {0.358750287312166, 0.4882901074726, 0.141279712970519, 0.011679892244715};
      return CosineSum(k4, 4, phase);
    }
    case kWindowFlatTop: {
      static const double kFlat[] = {1.0, 1.93, 1.29, 0.388, 0.028};
      return CosineSum(kFlat, 5, phase);
    }
    case kWindowHannSquared: {
      const double hann = 0.5 - 0.5 * std::cos(phase);
      return hann * hann;
    }
    case kWindowSinc:
      return Sinc((i - n / 2.0) / kPi * 0.25);
    case kWindowBlackmanHarris7: {
      static const double k7[] = {0.2712203605850388,    0.4334446123274422,  0.2180041228929303,
                                  0.06578534329560609,   0.01076186730534183, 0.0007700127105808265,
                                  0.00001368088305992921};
      return CosineSum(k7, 7, phase);
    }
    default:
      return 0.53836 - 0.46164 * std::cos(phase);
  }
}

// A result of 0 means that the kind is not a Kaiser one; MakeWindow then uses WindowValue instead.
double KaiserBeta(int kind) {
  switch (kind) {
    case kWindowKaiser4:
      return 4.0;
    case kWindowKaiser5:
      return 5.0;
    case kWindowKaiser6:
      return 6.0;
    case kWindowKaiser8:
      return 8.0;
    default:
      return 0.0;
  }
}

// Swaps the (re, im) pairs of a complex array into bit-reversed order.
void BitReversePairs(double* data, int nn) {
  const int n = nn * 2;
  int j = 0;
  for (int i = 0; i < n; i += 2) {
    // i and j are offsets of doubles, two per complex value. Swapping only when j is ahead
    // exchanges each pair once; a second swap would undo the first.
    if (j > i) {
      std::swap(data[j], data[i]);
      std::swap(data[j + 1], data[i + 1]);
    }
    // Adds one to j from its top bit down, carrying towards the lower bits. With nn = 8, j runs 0,
    // 8, 4, 12, which are the elements 0, 4, 2, 6.
    int m = nn;
    while (m >= 2 && j >= m) {
      j -= m;
      m >>= 1;
    }
    j += m;
  }
}

// Joins neighbouring transforms into ones of twice the length until one is left. The input must
// already be in bit-reversed order. mmax counts doubles, so each half holds mmax / 2 complex
// values.
void ButterflyPasses(double* data, int nn, int direction) {
  const int n = nn * 2;
  for (int mmax = 2; n > mmax; mmax <<= 1) {
    const int step = mmax << 1;
    const double theta = direction * (kTwoPi / mmax);
    const double half = std::sin(0.5 * theta);
    // This equals cos(theta) - 1, written with the half angle because the direct subtraction loses
    // digits when theta is small.
    const double wpr = -2.0 * half * half;
    const double wpi = std::sin(theta);
    double wr = 1.0;
    double wi = 0.0;
    for (int m = 0; m < mmax; m += 2) {
      for (int i = m; i < n; i += step) {
        const int j = i + mmax;
        const double tr = wr * data[j] - wi * data[j + 1];
        const double ti = wr * data[j + 1] + wi * data[j];
        data[j] = data[i] - tr;
        data[j + 1] = data[i + 1] - ti;
        data[i] += tr;
        data[i + 1] += ti;
      }
      // The update of wi needs wr from before this step.
      const double previous = wr;
      wr = wr * wpr - wi * wpi + wr;
      wi = wi * wpr + previous * wpi + wi;
    }
  }
}

// Splits the half-size complex transform of a real sequence into its spectrum, or joins a
// spectrum back (bins 1 .. n/4 - 1 with their mirrors n/2 - k).
void RecombineRealSpectrum(double* data, int n, int direction) {
  const double c1 = 0.5;
  // The sign of c2 and of the angle is all that separates splitting from joining.
  const double c2 = -0.5 * direction;
  const double theta = direction * kPi / (n / 2);
  const double half = std::sin(0.5 * theta);
  const double wpr = -2.0 * half * half;
  const double wpi = std::sin(theta);
  double wr = 1.0 + wpr;
  double wi = wpi;
  // The factor starts at bin 1. Bin 0 and bin n/2 are left to the caller, and bin n/4 is its own
  // mirror and would come out unchanged, so the loop ends before it.
  for (int k = 1; k < n / 4; ++k) {
    const int i1 = 2 * k;
    const int i2 = i1 + 1;
    const int i3 = n - 2 * k;
    const int i4 = i3 + 1;
    const double h1r = c1 * (data[i1] + data[i3]);
    const double h1i = c1 * (data[i2] - data[i4]);
    const double h2r = -c2 * (data[i2] + data[i4]);
    const double h2i = c2 * (data[i1] - data[i3]);
    data[i1] = h1r + wr * h2r - wi * h2i;
    data[i2] = h1i + wr * h2i + wi * h2r;
    data[i3] = h1r - wr * h2r + wi * h2i;
    data[i4] = -h1i + wr * h2i + wi * h2r;
    const double previous = wr;
    wr = wr * wpr - wi * wpi + wr;
    wi = wi * wpr + previous * wpi + wi;
  }
}

// Converts pair by pair; the last value of an odd count is ignored. When the destination lies
// further on in the same array, it works from the end. With starts 0 and 2 and count 4, going
// forwards would overwrite the pair at 2 before it was read.
template <class Convert>
void ConvertPairs(const double* source, int sourceStart, double* destination, int destinationStart, int count,
                  Convert convert) {
  if (!source || !destination || count < 2) return;
  const int pairs = count / 2;
  const bool backwards = source == destination && destinationStart > sourceStart;
  for (int step = 0; step < pairs; ++step) {
    const int p = backwards ? pairs - 1 - step : step;
    // Both values are read before convert writes, so a pair can be converted in place.
    const double first = source[sourceStart + 2 * p];
    const double second = source[sourceStart + 2 * p + 1];
    convert(first, second, destination + destinationStart + 2 * p);
  }
}

}  // namespace

double** AllocChannelBuffers(int samples, int channels) {
  if (samples < 0 || channels < 0) return nullptr;
  // Asking for at least one element lets a count of 0 still return a real pointer, so null always
  // means failure.
  double** buffers = new (std::nothrow) double*[channels > 0 ? channels : 1];
  if (!buffers) return nullptr;
  for (int c = 0; c < channels; ++c) {
    buffers[c] = new (std::nothrow) double[samples > 0 ? samples : 1];
    if (!buffers[c]) {
      // Only the c channels allocated so far are freed; the later pointers are not set yet.
      FreeChannelBuffers(buffers, c);
      return nullptr;
    }
  }
  return buffers;
}

void ZeroChannelBuffers(double** buffers, int samples, int channels) {
  if (!buffers || samples <= 0) return;
  for (int c = 0; c < channels; ++c) {
    if (buffers[c]) std::memset(buffers[c], 0, sizeof(double) * static_cast<size_t>(samples));
  }
}

void CopyChannelBuffers(const double* const* source, double* const* destination, int samples, int channels,
                        int destinationOffset) {
  if (!source || !destination) return;
  for (int c = 0; c < channels; ++c) CopyChannelBuffer(source[c], destination[c], samples, destinationOffset);
}

void CopyChannelBuffer(const double* source, double* destination, int samples, int destinationOffset) {
  if (!source || !destination || samples <= 0 || destinationOffset < 0) return;
  // memmove keeps the copy right when source and destination overlap.
  std::memmove(destination + destinationOffset, source, sizeof(double) * static_cast<size_t>(samples));
}

// The count must be the one given to AllocChannelBuffers, since the array does not store it.
void FreeChannelBuffers(double** buffers, int channels) {
  if (!buffers) return;
  for (int c = 0; c < channels; ++c) delete[] buffers[c];
  delete[] buffers;
}

std::unique_ptr<double[]> MakeWindow(int n, int kind, bool normalise) {
  if (n < 2) return nullptr;
  std::unique_ptr<double[]> window(new (std::nothrow) double[n]);
  if (!window) return nullptr;
  const double beta = KaiserBeta(kind);
  if (beta > 0.0) {
    KaiserWindow(window.get(), n, beta, normalise);
    return window;
  }
  for (int i = 0; i < n; ++i) window[i] = WindowValue(kind, i, n);
  if (normalise) NormaliseToUnitSum(window.get(), n);
  return window;
}

double* KaiserWindow(double* window, int n, double beta, bool normalise) {
  if (!window || n < 2) return nullptr;
  const double denominator = BesselI0(beta);
  const int middle = n / 2;
  for (int i = 0; i < n; ++i) {
    const double r = static_cast<double>(i - middle) / (n - 1);
    // For n of at least 2, n / 2 is at most n - 1, so r stays within -1 to 1 and the root is real.
    // The value is 1 at the middle index, before any scaling.
    window[i] = BesselI0(beta * std::sqrt(1.0 - r * r)) / denominator;
  }
  if (normalise) NormaliseToUnitSum(window, n);
  return window;
}

double Sinc(double x) {
  // Returns the limit at 0, where the quotient would be 0 / 0. x is in radians, with no factor of
  // pi applied.
  if (std::fabs(x) < 1e-14) return 1.0;
  return std::sin(x) / x;
}

double PowInt(double x, int n) { return std::pow(x, static_cast<double>(n)); }

bool ComplexFourierTransform(double* data, int nn, int direction) {
  if (!data || !IsPowerOfTwo(nn) || (direction != 1 && direction != -1)) return false;
  BitReversePairs(data, nn);
  ButterflyPasses(data, nn, direction);
  if (direction == -1) {
    // Without this scale, a forward and an inverse transform would return the data multiplied by
    // nn.
    const double scale = 1.0 / nn;
    for (int i = 0; i < 2 * nn; ++i) data[i] *= scale;
  }
  return true;
}

bool RealFourierTransform(double* data, int n, int direction) {
  if (!data || n < 4 || !IsPowerOfTwo(n) || (direction != 1 && direction != -1)) return false;
  if (direction == 1) {
    // Even samples serve as real parts and odd samples as imaginary parts, so half the length is
    // enough.
    ComplexFourierTransform(data, n / 2, 1);
    RecombineRealSpectrum(data, n, 1);
    const double first = data[0];
    const double second = data[1];
    // Pair 0 holds the sums of the even and odd samples. Their sum is bin 0 and their difference
    // bin n/2, both real. Samples 1, 2, 3, 4 give sums 4 and 6, so the bins are 10 and -2.
    data[0] = first + second;
    data[1] = 0.0;
    data[n] = first - second;
    data[n + 1] = 0.0;
    return true;
  }
  const double dc = data[0];
  const double nyquist = data[n];
  // Recovers the even and odd sums: bins 10 and -2 give 4 and 6 again.
  data[0] = (dc + nyquist) / 2.0;
  data[1] = (dc - nyquist) / 2.0;
  data[n] = 0.0;
  data[n + 1] = 0.0;
  RecombineRealSpectrum(data, n, -1);
  ComplexFourierTransform(data, n / 2, -1);
  return true;
}

void PolarToRectangular(const double* source, int sourceStart, double* destination, int destinationStart, int count) {
  ConvertPairs(source, sourceStart, destination, destinationStart, count,
               [](double magnitude, double phase, double* out) {
                 out[0] = magnitude * std::cos(phase);
                 out[1] = magnitude * std::sin(phase);
               });
}

void RectangularToPolar(const double* source, int sourceStart, double* destination, int destinationStart, int count) {
  ConvertPairs(source, sourceStart, destination, destinationStart, count, [](double x, double y, double* out) {
    out[0] = std::sqrt(x * x + y * y);
    // The phase lies between -pi and pi, and a pair of zeros gives phase 0.
    out[1] = std::atan2(y, x);
  });
}
