// One-pole smoother of one filter setting, in linear, logarithmic or decibel terms.
#pragma once

class SmoothedValue {
 public:
  enum Mode { kLinear = 0, kLogarithmic = 1, kDecibels = 2 };

  SmoothedValue(double threshold, int mode) : mThreshold(threshold), mMode(mode) {}

  // Sets the pole c (the state moves by 1 - c of the way per step); clears the moving flag.
  void SetPole(double pole) {
    mPole = pole;
    mOneMinusPole = 1.0 - pole;
    mMoving = false;
  }

  // Advances one step toward the target and returns the smoothed value.
  double Next(double target);

  bool IsMoving() const { return mMoving; }
  double GetPole() const { return mPole; }
  double GetState() const { return mState; }

 private:
  double mPole = 0.0;
  double mOneMinusPole = 1.0;
  double mState = 0.0;
  bool mMoving = false;
  double mThreshold;
  int mMode;
};
