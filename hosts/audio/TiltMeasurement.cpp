/*
 * Finds how a process changed the spectral balance of a signal. MeasureTilt lines up the two
 * recordings, has BandEnergies sum windowed spectrum power per band for each shared channel, turns
 * the output-to-input ratios into decibels and passes them to FitLine. Energies are added over the
 * channels before the ratio is taken, so a loud channel weighs more than a quiet one. The valid
 * flag is set last, so an early return hands back a result marked invalid.
 */
#include "hosts/audio/TiltMeasurement.h"

#include <algorithm>
#include <cmath>
#include <complex>

namespace vst3host {

namespace {

using Complex = std::complex<double>;

constexpr double kPi = 3.14159265358979323846;
constexpr double kReferenceHz = 1000.0;
constexpr int kLowestBand = -10;  // 1 kHz x 2^(-10/3), about 100 Hz
constexpr int kHighestBand = 10;  // about 10 kHz
constexpr int64_t kShortestAnalysis = 4096;

// In-place iterative radix-2 transform; the size must be a power of two.
void Fft(std::vector<Complex>* data) {
  const size_t n = data->size();
  std::vector<Complex>& a = *data;
  // Puts the elements in bit-reversed order, with j counting as i does but from the top bit down.
  // For n = 8, j runs 4, 2, 6, 1 while i runs 1, 2, 3, 4. Swapping only when i < j keeps a pair
  // from being swapped back.
  for (size_t i = 1, j = 0; i < n; ++i) {
    size_t bit = n >> 1;
    for (; j & bit; bit >>= 1) j ^= bit;
    j |= bit;
    if (i < j) std::swap(a[i], a[j]);
  }
  for (size_t len = 2; len <= n; len <<= 1) {
    const Complex step = std::polar(1.0, -2.0 * kPi / static_cast<double>(len));
    for (size_t start = 0; start < n; start += len) {
      Complex w = 1.0;
      for (size_t k = 0; k < len / 2; ++k) {
        Complex even = a[start + k];
        Complex odd = a[start + k + len / 2] * w;
        a[start + k] = even + odd;
        a[start + k + len / 2] = even - odd;
        w *= step;
      }
    }
  }
}

size_t NextPowerOfTwo(size_t n) {
  size_t p = 1;
  while (p < n) p <<= 1;
  return p;
}

// Energy of the signal's spectrum in each band. A Hann window keeps strong bands from
// leaking into weak ones.
std::vector<double> BandEnergies(const double* samples, int64_t count, double sampleRate) {
  // The samples are padded with zeros up to the transform size, so 5000 samples use 8192 points.
  // The window spans only the real samples.
  const size_t size = NextPowerOfTwo(static_cast<size_t>(count));
  std::vector<Complex> spectrum(size);
  for (int64_t i = 0; i < count; ++i) {
    const double window = 0.5 - 0.5 * std::cos(2.0 * kPi * (static_cast<double>(i) + 0.5) / static_cast<double>(count));
    spectrum[i] = samples[i] * window;
  }
  Fft(&spectrum);
  std::vector<double> energies;
  for (int band = kLowestBand; band <= kHighestBand; ++band) {
    const double centre = kReferenceHz * std::pow(2.0, band / 3.0);
    const double binHz = sampleRate / static_cast<double>(size);
    // A band reaches a sixth of an octave either side of its centre. At 48000 Hz and 4096 points a
    // bin is 11.72 Hz, so the lowest band, 88.4 to 111.4 Hz, takes bins 8 and 9. A band wholly
    // above half the rate gets first > last and keeps zero energy, which MeasureTilt turns into an
    // invalid result.
    const size_t first = static_cast<size_t>(std::ceil(centre * std::pow(2.0, -1.0 / 6.0) / binHz));
    const size_t last = std::min(size / 2, static_cast<size_t>(std::floor(centre * std::pow(2.0, 1.0 / 6.0) / binHz)));
    double energy = 0.0;
    for (size_t k = first; k <= last; ++k) energy += std::norm(spectrum[k]);
    energies.push_back(energy);
  }
  return energies;
}

}  // namespace

// Both vectors must have the same length. Where all x are equal the slope is 0 and the intercept
// is the mean of y.
void FitLine(const std::vector<double>& x, const std::vector<double>& y, double* slope, double* intercept) {
  const double n = static_cast<double>(x.size());
  double mx = 0.0, my = 0.0;
  for (size_t i = 0; i < x.size(); ++i) {
    mx += x[i];
    my += y[i];
  }
  mx /= n;
  my /= n;
  double sxy = 0.0, sxx = 0.0;
  for (size_t i = 0; i < x.size(); ++i) {
    sxy += (x[i] - mx) * (y[i] - my);
    sxx += (x[i] - mx) * (x[i] - mx);
  }
  *slope = sxx > 0.0 ? sxy / sxx : 0.0;
  *intercept = my - *slope * mx;
}

TiltMeasurement MeasureTilt(const AudioBuffer& input, const AudioBuffer& output, int64_t latency, int64_t skip) {
  TiltMeasurement result;
  const int channels = std::min(input.ChannelCount(), output.ChannelCount());
  // With 48000 frames in both, skip 4800 and latency 480, 42720 frames are compared. A skip beyond
  // the end makes this negative, which the minimum length below rejects.
  const int64_t count = std::min(input.Frames() - skip, output.Frames() - skip - latency);
  if (channels == 0 || latency < 0 || skip < 0 || count < kShortestAnalysis || !(input.sampleRate > 0.0)) {
    return result;
  }
  std::vector<double> inputEnergy, outputEnergy;
  for (int c = 0; c < channels; ++c) {
    std::vector<double> in = BandEnergies(input.channels[c].data() + skip, count, input.sampleRate);
    std::vector<double> out = BandEnergies(output.channels[c].data() + skip + latency, count, input.sampleRate);
    inputEnergy.resize(in.size(), 0.0);
    outputEnergy.resize(out.size(), 0.0);
    for (size_t b = 0; b < in.size(); ++b) {
      inputEnergy[b] += in[b];
      outputEnergy[b] += out[b];
    }
  }
  std::vector<double> octaves, gains;
  for (size_t b = 0; b < inputEnergy.size(); ++b) {
    // A zero energy would divide by zero or take the logarithm of zero. Bands pushed before this
    // return stay in the result, so callers must look at valid first.
    if (!(inputEnergy[b] > 0.0) || !(outputEnergy[b] > 0.0)) return result;
    const double centre = kReferenceHz * std::pow(2.0, (kLowestBand + static_cast<int>(b)) / 3.0);
    const double gain = 10.0 * std::log10(outputEnergy[b] / inputEnergy[b]);
    result.bands.push_back(BandGain{centre, gain});
    // Octaves are counted from 1 kHz, which makes the intercept of the line the gain at 1 kHz.
    octaves.push_back(std::log2(centre / kReferenceHz));
    gains.push_back(gain);
  }
  FitLine(octaves, gains, &result.slopeDbPerOctave, &result.gainAt1kHzDb);
  for (size_t b = 0; b < gains.size(); ++b) {
    const double deviation = std::fabs(gains[b] - (result.gainAt1kHzDb + result.slopeDbPerOctave * octaves[b]));
    result.worstDeviationDb = std::max(result.worstDeviationDb, deviation);
  }
  result.valid = true;
  return result;
}

}  // namespace vst3host
