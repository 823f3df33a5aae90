// Signals and measurements for the filter tests: noise, DFT probes and a plain radix-2 FFT
// that shares nothing with the code under test.
#pragma once

#include <cmath>
#include <complex>
#include <cstdint>
#include <vector>

namespace tilt_test {

constexpr double kPi = 3.14159265358979323846;

// Deterministic uniform noise in [-amplitude, amplitude).
class Noise {
 public:
  explicit Noise(uint64_t seed = 0x9E3779B97F4A7C15ull) : mState(seed) {}
  double Next(double amplitude = 1.0) {
    mState ^= mState << 13;
    mState ^= mState >> 7;
    mState ^= mState << 17;
    const double unit = static_cast<double>(mState >> 11) / 9007199254740992.0;  // 2^53
    return (2.0 * unit - 1.0) * amplitude;
  }
  std::vector<double> Block(int n, double amplitude = 1.0) {
    std::vector<double> v(n);
    for (double& x : v) x = Next(amplitude);
    return v;
  }

 private:
  uint64_t mState;
};

// Complex response of a sequence at frequency f (DTFT), by direct summation.
inline std::complex<double> ResponseAt(const std::vector<double>& h, double f, double fs) {
  const double w = 2.0 * kPi * f / fs;
  std::complex<double> sum(0.0, 0.0);
  for (size_t n = 0; n < h.size(); ++n) sum += h[n] * std::polar(1.0, -w * static_cast<double>(n));
  return sum;
}

inline double Db(double magnitude) { return 20.0 * std::log10(magnitude); }

inline double ResponseDb(const std::vector<double>& h, double f, double fs) {
  return Db(std::abs(ResponseAt(h, f, fs)));
}

// In-place iterative radix-2 DFT, X[k] = sum x[n] exp(-2 pi i n k / N); size a power of two.
inline void Dft(std::vector<std::complex<double>>& x) {
  const size_t n = x.size();
  for (size_t i = 1, j = 0; i < n; ++i) {
    size_t bit = n >> 1;
    for (; j & bit; bit >>= 1) j ^= bit;
    j ^= bit;
    if (i < j) std::swap(x[i], x[j]);
  }
  for (size_t len = 2; len <= n; len <<= 1) {
    const double angle = -2.0 * kPi / static_cast<double>(len);
    for (size_t start = 0; start < n; start += len) {
      for (size_t k = 0; k < len / 2; ++k) {
        const std::complex<double> w = std::polar(1.0, angle * static_cast<double>(k));
        const std::complex<double> a = x[start + k];
        const std::complex<double> b = x[start + k + len / 2] * w;
        x[start + k] = a + b;
        x[start + k + len / 2] = a - b;
      }
    }
  }
}

inline std::vector<std::complex<double>> DftOf(const std::vector<double>& samples) {
  std::vector<std::complex<double>> x(samples.begin(), samples.end());
  Dft(x);
  return x;
}

// Inverse of Dft, with the 1/N factor.
inline void InverseDft(std::vector<std::complex<double>>& x) {
  for (auto& v : x) v = std::conj(v);
  Dft(x);
  const double scale = 1.0 / static_cast<double>(x.size());
  for (auto& v : x) v = std::conj(v) * scale;
}

}  // namespace tilt_test
