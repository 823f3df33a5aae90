#pragma once

namespace plugfw {

// Below low gives low, then above high gives high (so high wins when low > high).
// A NaN passes through unchanged.
template <typename T>
T Clamp(T value, T low, T high) {
  if (value < low) value = low;
  if (value > high) value = high;
  return value;
}

}  // namespace plugfw
