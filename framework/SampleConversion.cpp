#include "framework/SampleConversion.h"

namespace plugfw {

namespace {
// Whole groups of this many samples are converted by a fixed-length inner loop, which
// the compiler turns into vector instructions; the rest goes one by one.
constexpr int kGroup = 8;
}  // namespace

void ConvertFloatToDouble(double* out, const float* in, int count) {
  int i = 0;
  for (; i + kGroup <= count; i += kGroup) {
    for (int k = 0; k < kGroup; ++k) out[i + k] = static_cast<double>(in[i + k]);
  }
  for (; i < count; ++i) out[i] = static_cast<double>(in[i]);
}

void ConvertDoubleToFloat(float* out, const double* in, int count) {
  int i = 0;
  for (; i + kGroup <= count; i += kGroup) {
    for (int k = 0; k < kGroup; ++k) out[i + k] = static_cast<float>(in[i + k]);
  }
  for (; i < count; ++i) out[i] = static_cast<float>(in[i]);
}

}  // namespace plugfw
