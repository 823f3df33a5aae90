#include "framework/LatencyDelayLine.h"

#include <algorithm>
#include <climits>
#include <cstring>

namespace plugfw {

LatencyDelayLine::LatencyDelayLine(int nInputs, int nOutputs)
    : mNInputs(std::max(nInputs, 0)), mNOutputs(std::max(nOutputs, 0)) {}

bool LatencyDelayLine::SetLength(int length) {
  bool sized = false;
  if (length >= 0) {
    const long long ringSize = static_cast<long long>(length) * mNInputs;
    if (ringSize <= INT_MAX) {
      mRing.Resize(static_cast<int>(ringSize));
      // A shrink that could not move to a smaller block keeps the larger one.
      if (mRing.GetSize() > ringSize) mRing.Resize(static_cast<int>(ringSize), false);
      sized = mRing.GetSize() == ringSize;
    }
  }
  if (sized) mLength = length;
  mWritePosition = 0;
  if (mRing.GetSize() > 0) {
    std::memset(mRing.Get(), 0, static_cast<size_t>(mRing.GetSize()) * sizeof(double));
  }
  return sized;
}

int LatencyDelayLine::Process(double** inputs, double** outputs, int nFrames) {
  if (mRing.GetSize() == 0 || mLength <= 0 || !inputs || !outputs) return 0;
  const int nChannels = std::min(mNInputs, mNOutputs);
  for (int j = 0; j < nChannels; ++j) {
    if (!inputs[j] || !outputs[j]) return 0;
  }
  double* ring = mRing.Get();
  for (int i = 0; i < nFrames; ++i) {
    for (int j = 0; j < nChannels; ++j) {
      double* cell = ring + static_cast<long long>(j) * mLength + mWritePosition;
      const double sample = inputs[j][i];
      outputs[j][i] = *cell;
      *cell = sample;
    }
    if (++mWritePosition == mLength) mWritePosition = 0;
  }
  return nChannels;
}

}  // namespace plugfw
