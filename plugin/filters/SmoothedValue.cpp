/*
 * Moves a setting towards its target in converted units, where the state is also kept, and returns
 * it in the target's units.
 */
#include "plugin/filters/SmoothedValue.h"

#include <cmath>

double SmoothedValue::Next(double target) {
  mMoving = true;
  double converted = target;
  if (mMode == kLogarithmic) {
    converted = std::log10(target);
  } else if (mMode == kDecibels) {
    converted = std::exp(target * 0.1151292546497);
  }
  mState = converted * mOneMinusPole + mState * mPole;
  // The threshold is in converted units, such as log10 of the target in logarithmic mode.
  mMoving = std::fabs(mState - converted) >= mThreshold;
  if (mMode == kLogarithmic) return std::pow(10.0, mState);
  if (mMode == kDecibels) return std::log(std::fabs(mState)) * 8.685889638065037;
  return mState;
}
