/*
 * Turns SVG path data and the basic shapes into sub-paths of cubic Beziers collected in a
 * PathBuilder. ParsePathData and the Add functions feed the builder absolute coordinates; lines,
 * quadratics and arcs are rewritten as calls to CubicTo, the one place where curve points are
 * stored. The builder tracks the current point, the start of the sub-path and a shared point
 * budget, and once that budget is exceeded it ignores further drawing. Take hands over the
 * collected sub-paths.
 */
#include "graphics/svg/SvgPathData.h"

#include <cmath>

#include "graphics/svg/SvgValues.h"

namespace plugsvg {
namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kKappa = 0.5522847493;  // cubic control distance of a quarter circle

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

bool IsCommand(char c) {
  switch (c) {
    case 'M': case 'm': case 'L': case 'l': case 'H': case 'h': case 'V': case 'v':
    case 'C': case 'c': case 'S': case 's': case 'Q': case 'q': case 'T': case 't':
    case 'A': case 'a': case 'Z': case 'z':
      return true;
    default:
      return false;
  }
}

// Expects the upper-case letter: a lower-case one falls to the default and counts as 0, so callers
// convert with Upper first.
int ArgumentCount(char command) {
  switch (command) {
    case 'M': case 'L': case 'T': return 2;
    case 'H': case 'V': return 1;
    case 'C': return 6;
    case 'S': case 'Q': return 4;
    case 'A': return 7;
    default: return 0;
  }
}

char Upper(char c) { return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c; }

// An arc flag: a single '0' or '1', which needs no separator after it.
bool ReadFlag(std::string_view text, size_t& pos, double& value) {
  while (pos < text.size() && IsSpace(text[pos])) ++pos;
  if (pos >= text.size() || (text[pos] != '0' && text[pos] != '1')) return false;
  value = text[pos] == '1' ? 1 : 0;
  ++pos;
  return true;
}

// args needs room for 7 values, the arc's count. On failure pos may already have moved and args
// may be partly filled.
bool ReadArguments(std::string_view text, size_t& pos, char command, double* args) {
  const int count = ArgumentCount(command);
  for (int i = 0; i < count; ++i) {
    if (i > 0) SkipSeparators(text, pos);
    // Flags may be packed against the next number: in "A5 5 0 0110 10" the flags are 0 and 1 and
    // the end point is 10,10. ReadNumber would swallow "0110" as 110.
    const bool flag = command == 'A' && (i == 3 || i == 4);
    if (!(flag ? ReadFlag(text, pos, args[i]) : ReadNumber(text, pos, args[i]))) return false;
  }
  return true;
}

// Signed angle from u to v, between -pi and pi, from the cross and dot products; neither vector
// needs unit length.
double VectorAngle(double ux, double uy, double vx, double vy) {
  return std::atan2(ux * vy - uy * vx, ux * vx + uy * vy);
}

}  // namespace

// Reserves points before they are stored. Overflow is sticky: with a limit of 4, a move and one
// cubic fit (1 + 3), the next request fails, and so does each later one, however small.
bool PathBuilder::Room(size_t points) {
  if (points_ + points > maxPoints_) overflowed_ = true;
  if (!overflowed_) points_ += points;
  return !overflowed_;
}

void PathBuilder::MoveTo(double x, double y) {
  if (!Room(1)) return;
  paths_.push_back(CubicPath{{x, y}, false});
  open_ = true;
  x_ = startX_ = x;
  y_ = startY_ = y;
}

// After Close the current point is the old start, so drawing on without a move opens a new
// sub-path there.
void PathBuilder::EnsureStarted() {
  if (!open_) MoveTo(x_, y_);
}

void PathBuilder::CubicTo(double x1, double y1, double x2, double y2, double x, double y) {
  EnsureStarted();
  // If the implied move above found no room, this check fails too, so paths_.back() is never
  // reached on an empty list.
  if (!Room(3)) return;
  std::vector<double>& points = paths_.back().points;
  points.insert(points.end(), {x1, y1, x2, y2, x, y});
  x_ = x;
  y_ = y;
}

void PathBuilder::LineTo(double x, double y) {
  const double dx = x - x_, dy = y - y_;
  CubicTo(x_ + dx / 3, y_ + dy / 3, x - dx / 3, y - dy / 3, x, y);
}

void PathBuilder::QuadTo(double cx, double cy, double x, double y) {
  // Raises the quadratic to an identical cubic by placing each control two thirds of the way from
  // an end point to the quadratic control. From (0,0) with control (3,6) to (6,0) the controls are
  // (2,4) and (4,4).
  CubicTo(x_ + 2.0 / 3.0 * (cx - x_), y_ + 2.0 / 3.0 * (cy - y_), x + 2.0 / 3.0 * (cx - x), y + 2.0 / 3.0 * (cy - y), x,
          y);
}

void PathBuilder::Close() {
  if (!open_) return;
  // The closing edge is stored as a real segment, but only if the current point differs from the
  // start; otherwise a zero-length edge would be added.
  if (x_ != startX_ || y_ != startY_) LineTo(startX_, startY_);
  paths_.back().closed = true;
  open_ = false;
  x_ = startX_;
  y_ = startY_;
}

// The endpoint-to-centre conversion of the SVG arc, then at most 90 degrees per cubic.
void PathBuilder::ArcTo(double rx, double ry, double rotationDegrees, bool largeArc, bool sweep, double x, double y) {
  const double x1 = x_, y1 = y_;
  rx = std::fabs(rx);
  ry = std::fabs(ry);
  const double dx = x1 - x, dy = y1 - y;
  // A vanishing radius or coincident end points would lead to division by zero below, so these
  // cases become a straight line.
  if (rx < 1e-9 || ry < 1e-9 || std::hypot(dx, dy) < 1e-9) {
    LineTo(x, y);
    return;
  }
  const double phi = rotationDegrees * kPi / 180.0, cosPhi = std::cos(phi), sinPhi = std::sin(phi);
  // Half the chord, rotated by -phi into the ellipse's own axes, where the centre is easier to
  // solve for.
  const double xp = cosPhi * dx / 2 + sinPhi * dy / 2;
  const double yp = -sinPhi * dx / 2 + cosPhi * dy / 2;
  const double lambda = (xp * xp) / (rx * rx) + (yp * yp) / (ry * ry);
  // Radii too small to span the chord grow in proportion until they just reach. For radius 5 and a
  // chord of 20, lambda is 100/25 = 4, so the radius becomes 10.
  if (lambda > 1) {
    rx *= std::sqrt(lambda);
    ry *= std::sqrt(lambda);
  }
  const double numerator = rx * rx * ry * ry - rx * rx * yp * yp - ry * ry * xp * xp;
  const double denominator = rx * rx * yp * yp + ry * ry * xp * xp;
  // After such growth the numerator is about zero and rounding can make it negative; a factor of 0
  // then puts the centre at the chord's midpoint and keeps sqrt off negative input.
  double factor = numerator > 0 && denominator > 0 ? std::sqrt(numerator / denominator) : 0;
  // Two ellipses pass through both end points; the sign picks the centre that suits the two flags.
  if (largeArc == sweep) factor = -factor;
  const double cxp = factor * rx * yp / ry, cyp = -factor * ry * xp / rx;
  const double cx = cosPhi * cxp - sinPhi * cyp + (x1 + x) / 2;
  const double cy = sinPhi * cxp + cosPhi * cyp + (y1 + y) / 2;
  const double ux = (xp - cxp) / rx, uy = (yp - cyp) / ry;
  const double vx = (-xp - cxp) / rx, vy = (-yp - cyp) / ry;
  const double start = VectorAngle(1, 0, ux, uy);
  double sweepAngle = VectorAngle(ux, uy, vx, vy);
  // VectorAngle gives the short way round, so a direction that disagrees with the sweep flag is
  // corrected by a full turn: +90 degrees with sweep off becomes -270.
  if (!sweep && sweepAngle > 0) sweepAngle -= 2 * kPi;
  if (sweep && sweepAngle < 0) sweepAngle += 2 * kPi;
  // The small subtraction keeps rounding from splitting an exact quarter turn in two. A half turn
  // gives 2 segments, and max ensures at least one, so the division below is valid.
  const int segments = std::max(1, int(std::ceil(std::fabs(sweepAngle) / (kPi / 2) - 1e-9)));
  const double step = sweepAngle / segments;
  // Scales the derivative to the control distance for one step; at 90 degrees it equals kKappa. It
  // is negative for a negative step, which turns the controls the right way.
  const double k = 4.0 / 3.0 * std::tan(step / 4);
  auto point = [&](double angle, double& px, double& py, double& tx, double& ty) {
    const double c = std::cos(angle), s = std::sin(angle);
    px = cx + rx * c * cosPhi - ry * s * sinPhi;
    py = cy + rx * c * sinPhi + ry * s * cosPhi;
    tx = -rx * s * cosPhi - ry * c * sinPhi;  // derivative
    ty = -rx * s * sinPhi + ry * c * cosPhi;
  };
  double angle = start;
  double px, py, tx, ty;
  point(angle, px, py, tx, ty);
  for (int i = 0; i < segments; ++i) {
    double qx, qy, sx, sy;
    point(angle + step, qx, qy, sx, sy);
    // Ends exactly on the requested point, so that rounding in the angles doesn't shift the
    // segments that follow.
    if (i == segments - 1) {
      qx = x;
      qy = y;
    }
    CubicTo(px + k * tx, py + k * ty, qx - k * sx, qy - k * sy, qx, qy);
    angle += step;
    px = qx;
    py = qy;
    tx = sx;
    ty = sy;
  }
}

std::vector<CubicPath> PathBuilder::Take() {
  std::vector<CubicPath> result;
  for (CubicPath& path : paths_) {
    // 8 doubles are the start point plus one cubic.
    if (path.points.size() >= 8) result.push_back(std::move(path));  // a lone move draws nothing
  }
  paths_.clear();
  open_ = false;
  points_ = 0;
  return result;
}

bool ParsePathData(std::string_view data, PathBuilder& builder) {
  size_t pos = 0;
  char command = 0;
  double lastControlX = 0, lastControlY = 0;
  char lastKind = 0;  // 'C' or 'Q' when the previous segment left a control point to reflect
  bool started = false;
  for (;;) {
    while (pos < data.size() && (IsSpace(data[pos]) || data[pos] == ',')) ++pos;
    if (pos >= data.size()) break;
    if (IsCommand(data[pos])) {
      // The letter stays in force, so further argument groups can follow without repeating it. Z
      // takes no arguments, so a number after it is rejected.
      command = data[pos++];
    } else if (command == 0 || Upper(command) == 'Z') {
      return false;  // numbers without a command
    }
    const char kind = Upper(command);
    if (!started && kind != 'M') return false;
    started = true;
    if (kind == 'Z') {
      builder.Close();
      lastKind = 0;
      continue;
    }
    double a[7];
    if (!ReadArguments(data, pos, kind, a)) return false;
    const bool relative = command != kind;
    // Read once before drawing: all the pairs of a relative curve are offsets from the segment's
    // start, not from each other.
    const double ox = relative ? builder.X() : 0, oy = relative ? builder.Y() : 0;
    char segment = 0;
    switch (kind) {
      case 'M':
        builder.MoveTo(ox + a[0], oy + a[1]);
        command = relative ? 'l' : 'L';  // further pairs are lines
        break;
      case 'L': builder.LineTo(ox + a[0], oy + a[1]); break;
      case 'H': builder.LineTo(ox + a[0], builder.Y()); break;
      case 'V': builder.LineTo(builder.X(), oy + a[0]); break;
      case 'C':
        builder.CubicTo(ox + a[0], oy + a[1], ox + a[2], oy + a[3], ox + a[4], oy + a[5]);
        lastControlX = ox + a[2];
        lastControlY = oy + a[3];
        segment = 'C';
        break;
      case 'S': {
        // Mirrors the previous second control about the current point: at (10,0) with control
        // (8,4) the new one is (12,-4). Without a preceding cubic the current point itself is
        // used.
        const double cx = lastKind == 'C' ? 2 * builder.X() - lastControlX : builder.X();
        const double cy = lastKind == 'C' ? 2 * builder.Y() - lastControlY : builder.Y();
        builder.CubicTo(cx, cy, ox + a[0], oy + a[1], ox + a[2], oy + a[3]);
        lastControlX = ox + a[0];
        lastControlY = oy + a[1];
        segment = 'C';
        break;
      }
      case 'Q':
        builder.QuadTo(ox + a[0], oy + a[1], ox + a[2], oy + a[3]);
        lastControlX = ox + a[0];
        lastControlY = oy + a[1];
        segment = 'Q';
        break;
      case 'T': {
        const double cx = lastKind == 'Q' ? 2 * builder.X() - lastControlX : builder.X();
        const double cy = lastKind == 'Q' ? 2 * builder.Y() - lastControlY : builder.Y();
        builder.QuadTo(cx, cy, ox + a[0], oy + a[1]);
        // The mirrored control is kept although it isn't in the text, so a chain of T commands can
        // keep reflecting.
        lastControlX = cx;
        lastControlY = cy;
        segment = 'Q';
        break;
      }
      case 'A': builder.ArcTo(a[0], a[1], a[2], a[3] != 0, a[4] != 0, ox + a[5], oy + a[6]); break;
      default: return false;
    }
    // Moves, lines and arcs leave 0 here, which stops a later S or T from reflecting a stale
    // control point.
    lastKind = segment;
    if (builder.Overflowed()) return false;
  }
  return !builder.Overflowed();
}

bool AddRect(PathBuilder& builder, double x, double y, double w, double h, double rx, double ry) {
  // Written as a negated test so that NaN is rejected along with zero and negative sizes.
  if (!(w > 0) || !(h > 0)) return false;
  if (rx < 0) rx = 0;
  if (ry < 0) ry = 0;
  // Each radius is limited on its own: a 100 by 40 rectangle with radii 30 and 30 gets 30 and 20.
  if (rx > w / 2) rx = w / 2;
  if (ry > h / 2) ry = h / 2;
  if (rx < 1e-9 || ry < 1e-9) {
    builder.MoveTo(x, y);
    builder.LineTo(x + w, y);
    builder.LineTo(x + w, y + h);
    builder.LineTo(x, y + h);
    builder.Close();
    return true;
  }
  // Distances from the corner to the controls, hence 1 - kKappa: a radius of 10 gives about 4.48.
  const double kx = rx * (1 - kKappa), ky = ry * (1 - kKappa);
  builder.MoveTo(x + rx, y);
  builder.LineTo(x + w - rx, y);
  builder.CubicTo(x + w - kx, y, x + w, y + ky, x + w, y + ry);
  builder.LineTo(x + w, y + h - ry);
  builder.CubicTo(x + w, y + h - ky, x + w - kx, y + h, x + w - rx, y + h);
  builder.LineTo(x + rx, y + h);
  builder.CubicTo(x + kx, y + h, x, y + h - ky, x, y + h - ry);
  builder.LineTo(x, y + ry);
  builder.CubicTo(x, y + ky, x + kx, y, x + rx, y);
  // The last corner already ends on the start point, so this only marks the sub-path closed.
  builder.Close();
  return true;
}

bool AddEllipse(PathBuilder& builder, double cx, double cy, double rx, double ry) {
  if (!(rx > 0) || !(ry > 0)) return false;
  // Four quarter curves, each with its controls kKappa of a radius from its end points.
  const double kx = rx * kKappa, ky = ry * kKappa;
  builder.MoveTo(cx + rx, cy);
  builder.CubicTo(cx + rx, cy + ky, cx + kx, cy + ry, cx, cy + ry);
  builder.CubicTo(cx - kx, cy + ry, cx - rx, cy + ky, cx - rx, cy);
  builder.CubicTo(cx - rx, cy - ky, cx - kx, cy - ry, cx, cy - ry);
  builder.CubicTo(cx + kx, cy - ry, cx + rx, cy - ky, cx + rx, cy);
  builder.Close();
  return true;
}

// Coordinates are read in pairs, so an odd count fails. Points before the error remain in the
// builder.
bool AddPolyline(PathBuilder& builder, std::string_view points, bool close) {
  size_t pos = 0;
  int count = 0;
  for (;;) {
    while (pos < points.size() && (IsSpace(points[pos]) || points[pos] == ',')) ++pos;
    if (pos >= points.size()) break;
    double x, y;
    if (!ReadNumber(points, pos, x)) return false;
    SkipSeparators(points, pos);
    if (!ReadNumber(points, pos, y)) return false;
    if (count == 0) {
      builder.MoveTo(x, y);
    } else {
      builder.LineTo(x, y);
    }
    if (builder.Overflowed()) return false;
    ++count;
  }
  // A single point is left as a lone move, which Take drops.
  if (count >= 2 && close) builder.Close();
  return !builder.Overflowed();
}

}  // namespace plugsvg
