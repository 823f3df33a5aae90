/*
 * Builds and applies 2D affine transforms, where a point maps to x' = mXX*x + mXY*y + mTX and y' =
 * mYX*x + mYY*y + mTY. Each building method multiplies its step in on the right and returns the
 * matrix for chaining, so the step added last acts on a point first. From identity, Translate(10,
 * 0) then Scale(2, 2) sends (1, 1) to (12, 2).
 */
#include <cmath>

#include "graphics/IDrawingTypes.h"

namespace plugfw {
namespace gfx {
namespace {

constexpr double kPi = 3.14159265358979323846;

}  // namespace

IMatrix& IMatrix::Translate(double x, double y) {
  mTX = mXX * x + mXY * y + mTX;
  mTY = mYX * x + mYY * y + mTY;
  return *this;
}

IMatrix& IMatrix::Scale(double x, double y) {
  mXX *= x;
  mYX *= x;
  mXY *= y;
  mYY *= y;
  return *this;
}

IMatrix& IMatrix::Rotate(double degrees) {
  const float radians = static_cast<float>(degrees / 180.0 * 3.1415927);
  const double c = std::cos(radians), s = std::sin(radians);
  // Both columns mix the old values, so these are copied before the first assignment.
  const double xx = mXX, yx = mYX, xy = mXY, yy = mYY;
  mXX = c * xx + s * xy;
  mYX = c * yx + s * yy;
  mXY = c * xy - s * xx;
  mYY = c * yy - s * yx;
  return *this;
}

IMatrix& IMatrix::Skew(double xDegrees, double yDegrees) {
  const double a = std::tan(xDegrees * kPi / 180.0), b = std::tan(yDegrees * kPi / 180.0);
  const double xx = mXX, yx = mYX, xy = mXY, yy = mYY;
  mXX = xx + b * xy;
  mYX = yx + b * yy;
  mXY = a * xx + xy;
  mYY = a * yx + yy;
  return *this;
}

IMatrix& IMatrix::Transform(const IMatrix& m) {
  const double xx = mXX, yx = mYX, xy = mXY, yy = mYY, tx = mTX, ty = mTY;
  mXX = xx * m.mXX + xy * m.mYX;
  mYX = yx * m.mXX + yy * m.mYX;
  mXY = xx * m.mXY + xy * m.mYY;
  mYY = yx * m.mXY + yy * m.mYY;
  mTX = xx * m.mTX + xy * m.mTY + tx;
  mTY = yx * m.mTX + yy * m.mTY + ty;
  return *this;
}

void IMatrix::TransformPoint(double& x, double& y) const {
  // The second row needs the original x, which the next line overwrites.
  const double px = x;
  x = mXX * px + mXY * y + mTX;
  y = mYX * px + mYY * y + mTY;
}

}  // namespace gfx
}  // namespace plugfw
