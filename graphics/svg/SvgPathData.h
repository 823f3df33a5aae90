#pragma once
// Geometry of the SVG parser: path data and the basic shapes as sub-paths of cubic Beziers.
#include <string_view>
#include <vector>

namespace plugsvg {

// A sub-path in user coordinates: a start point, then groups of three (control 1, control 2,
// end). Lines are cubics with their controls at the thirds.
struct CubicPath {
  std::vector<double> points;  // x, y pairs
  bool closed = false;
};

class PathBuilder {
 public:
  explicit PathBuilder(size_t maxPoints) : maxPoints_(maxPoints) {}

  void MoveTo(double x, double y);
  void LineTo(double x, double y);
  void CubicTo(double x1, double y1, double x2, double y2, double x, double y);
  void QuadTo(double cx, double cy, double x, double y);
  // An SVG elliptical arc from the current point.
  void ArcTo(double rx, double ry, double rotationDegrees, bool largeArc, bool sweep, double x, double y);
  void Close();

  bool Overflowed() const { return overflowed_; }
  std::vector<CubicPath> Take();
  double X() const { return x_; }
  double Y() const { return y_; }

 private:
  void EnsureStarted();
  bool Room(size_t points);

  std::vector<CubicPath> paths_;
  size_t points_ = 0;
  size_t maxPoints_;
  bool overflowed_ = false;
  bool open_ = false;  // a sub-path is in progress
  double x_ = 0, y_ = 0, startX_ = 0, startY_ = 0;
};

// Parses path data ("d"). False for malformed data or more than the builder's room.
bool ParsePathData(std::string_view data, PathBuilder& builder);

// The basic shapes; each false when its size makes it draw nothing.
bool AddRect(PathBuilder& builder, double x, double y, double w, double h, double rx, double ry);
bool AddEllipse(PathBuilder& builder, double cx, double cy, double rx, double ry);
// A list of points for polyline and polygon: false when malformed (fewer than two draw nothing).
bool AddPolyline(PathBuilder& builder, std::string_view points, bool close);

}  // namespace plugsvg
