// The SVG document reader: elements, inherited styles, shapes and gradients.
#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "graphics/svg/SvgImage.h"
#include "graphics/svg/SvgPathData.h"
#include "graphics/svg/SvgValues.h"
#include "graphics/svg/SvgXml.h"

namespace plugsvg {
namespace {

// Ceilings for one document. Too much text, or too many points, shapes or gradients, refuses it;
// stops beyond kMaxStops are dropped, and a chain of gradient references is followed no further
// than its limit.
constexpr size_t kMaxTextLength = 16 * 1024 * 1024;
constexpr size_t kMaxPoints = 2 * 1024 * 1024;
constexpr size_t kMaxShapes = 100000;
constexpr size_t kMaxGradients = 10000;
constexpr size_t kMaxStops = 256;
constexpr int kMaxGradientReferences = 16;

enum class PaintSpecKind { kNone, kColor, kUrl };

// A paint as written. A reference stays an id, without its #, until Finish, because the gradient
// may be defined after the shape that uses it.
struct PaintSpec {
  PaintSpecKind kind = PaintSpecKind::kNone;
  uint32_t color = 0;
  std::string url;
};

// Properties inherited down the element tree.
struct Style {
  // Maps the element's user space to image space. It starts with the root's view box mapping, and
  // each transform on the way down is composed inside it.
  Xform xform;
  PaintSpec fill{PaintSpecKind::kColor, PackColor(0, 0, 0), {}};
  PaintSpec stroke;
  // The element's opacity multiplies into its parent's, so 0.5 inside 0.5 gives 0.25. The fill and
  // stroke opacities replace the inherited value instead.
  double fillOpacity = 1, strokeOpacity = 1, opacity = 1;
  double strokeWidth = 1, miterLimit = 4, dashOffset = 0;
  double dashes[kMaxDashes] = {};
  int dashCount = 0;
  LineJoin join = LineJoin::kMiter;
  LineCap cap = LineCap::kButt;
  FillRule fillRule = FillRule::kNonZero;
  bool visible = true;
  bool displayed = true;
  uint32_t currentColor = PackColor(0, 0, 0);
  // Gradient stops (not inherited: reset for each element).
  uint32_t stopColor = PackColor(0, 0, 0);
  double stopOpacity = 1;
};

// Geometry stays text because its meaning depends on gradientUnits, which may come from a
// referenced gradient, and on the shape being painted.
struct GradientDef {
  bool radial = false;
  std::string href;
  std::map<std::string, std::string> attributes;  // geometry attributes as written
  std::vector<GradientStop> stops;
};

// A shape whose geometry is final but whose paints wait for the end of the document. The
// untransformed bounds and the transform are kept because gradients measured against the bounding
// box need both.
struct PendingShape {
  Shape shape;
  PaintSpec fillSpec, strokeSpec;
  double fillOpacity = 1, strokeOpacity = 1;
  Xform xform;            // user space of the element to image space
  double localBounds[4];  // in user space
};

bool Contains(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }

// Elements whose content we pass over: descriptions and editor data.
bool IsIgnoredElement(const std::string& name) {
  return name == "metadata" || name == "title" || name == "desc" || name == "symbol" || Contains(name, ":");
}

bool IsShapeElement(const std::string& name) {
  return name == "path" || name == "rect" || name == "circle" || name == "ellipse" || name == "line" ||
         name == "polyline" || name == "polygon";
}

// Only local references of the form url(#id) are accepted. Text after the closing bracket is
// dropped, so "url(#g1) red" gives the id g1. currentColor is replaced by its present value here,
// so a later change of colour does not reach this paint.
bool ParsePaint(std::string_view value, const Style& style, PaintSpec& paint) {
  value = Trim(value);
  if (value == "none") {
    paint = PaintSpec{};
  } else if (value == "currentColor") {
    paint = PaintSpec{PaintSpecKind::kColor, style.currentColor, {}};
  } else if (value.substr(0, 4) == "url(") {
    const size_t close = value.find(')');
    if (close == std::string_view::npos) return false;
    std::string_view reference = Trim(value.substr(4, close - 4));
    if (reference.empty() || reference[0] != '#') return false;
    paint = PaintSpec{PaintSpecKind::kUrl, 0, std::string(reference.substr(1))};
  } else {
    uint32_t color;
    if (!ParseColor(value, color)) return false;
    paint = PaintSpec{PaintSpecKind::kColor, color, {}};
  }
  return true;
}

// Leaves dashCount at 0, which means a solid line, unless a usable pattern is found. False is kept
// for entries that cannot be read as lengths.
bool ParseDashArray(std::string_view value, const LengthContext& lengths, Style& style) {
  value = Trim(value);
  style.dashCount = 0;
  if (value == "none") return true;
  double dashes[kMaxDashes * 2];
  int count = 0;
  double total = 0;
  size_t pos = 0;
  while (pos < value.size()) {
    while (pos < value.size() && (value[pos] == ',' || value[pos] == ' ' || value[pos] == '\t' || value[pos] == '\n')) {
      ++pos;
    }
    if (pos >= value.size()) break;
    const size_t end = value.find_first_of(", \t\n", pos);
    double length;
    if (!ParseLength(value.substr(pos, end == std::string_view::npos ? std::string_view::npos : end - pos), lengths,
                     length)) {
      return false;
    }
    if (length < 0) return true;  // an invalid array draws solid
    // Entries beyond kMaxDashes are still parsed and added to the total, but not stored.
    if (count < kMaxDashes) dashes[count++] = length;
    total += length;
    pos = end == std::string_view::npos ? value.size() : end;
  }
  // A pattern whose lengths are all zero would never advance along the path, so it draws solid.
  if (!(total > 0)) return true;
  // An odd list is repeated once, if the result fits, so that dashes and gaps alternate: 5 3 2
  // becomes 5 3 2 5 3 2.
  if (count % 2 == 1 && count * 2 <= kMaxDashes) {
    for (int i = 0; i < count; ++i) dashes[count + i] = dashes[i];
    count *= 2;
  }
  std::copy(dashes, dashes + count, style.dashes);
  style.dashCount = count;
  return true;
}

// Builds the image from the reader's start and end events. Each open element pushes a copy of its
// parent's style changed by its own attributes, and shapes take their transform and paints from
// it. Gradients collect in a map by id. Finish, called once after reading has succeeded, joins the
// two. A false return from a handler method means the document is refused.
class Document : public XmlHandler {
 public:
  // A dpi that is zero, negative, infinite or not a number becomes 96.
  Document(const char* units, float dpi) : dpi_(dpi > 0 && std::isfinite(dpi) ? dpi : 96), units_(units ? units : "px") {}

  bool StartElement(const std::string& name, const Attributes& attributes) override {
    // Inside a skipped subtree only the depth is counted, so its end tags pair up: desc, b, /b,
    // /desc runs 1, 2, 1, 0. Nothing in it is checked against the supported elements.
    if (skipDepth_ > 0) {
      ++skipDepth_;
      return true;
    }
    // The first element has to be svg. A nested svg falls through to the final return and refuses
    // the document.
    if (!sawSvg_) return name == "svg" && StartSvg(attributes);
    if (IsIgnoredElement(name)) {
      skipDepth_ = 1;
      return true;
    }
    Style style = styles_.back();
    style.stopColor = PackColor(0, 0, 0);
    style.stopOpacity = 1;
    // Attributes come before the display test because display is itself one of them. An unreadable
    // value therefore refuses the document even on an element that is not displayed.
    if (!ApplyAttributes(attributes, style)) return false;
    // Hides the whole subtree, whatever its children say. Visibility differs: the shape is kept
    // with its flag, and a child can turn it on again.
    if (!style.displayed) {
      skipDepth_ = 1;
      return true;
    }
    // Both stacks grow together here and shrink together in EndElement. Skipped elements must
    // return before this point, since their end tags pop nothing.
    styles_.push_back(style);
    elements_.push_back(name);
    if (name == "g") return true;
    if (name == "defs") {
      ++defsDepth_;
      return true;
    }
    // A shape inside defs is not drawn, and its geometry is not even read.
    if (IsShapeElement(name)) return defsDepth_ > 0 || AddShape(name, attributes, style);
    if (name == "linearGradient" || name == "radialGradient") return StartGradient(name, attributes);
    if (name == "stop") return AddStop(attributes, style);
    return false;  // text, images, references, filters, masks, clipping, styles sheets ...
  }

  bool EndElement(const std::string& name) override {
    if (skipDepth_ > 0) {
      --skipDepth_;
      return true;
    }
    // The root's name is never put on elements_, so an empty stack means the root itself is
    // closing.
    if (elements_.empty()) return name == "svg";
    if (name == "defs") --defsDepth_;
    // From here a stop element has no gradient to belong to and is refused.
    if (name == "linearGradient" || name == "radialGradient") gradient_ = nullptr;
    elements_.pop_back();
    styles_.pop_back();
    return true;
  }

  // Sizes were kept in pixels and are turned into the requested unit here: 96 pixels at 96 dpi
  // give 25.4 for "mm". The shapes keep document order, and their contents are moved out of the
  // pending list.
  Image Finish() {
    Image image;
    image.width = float(width_ / unitPixels_);
    image.height = float(height_ / unitPixels_);
    for (PendingShape& pending : shapes_) {
      Shape& shape = pending.shape;
      // Both paints are resolved before the move below, as they read the pending transform and
      // bounds.
      shape.fill = ResolvePaint(pending.fillSpec, pending.fillOpacity, pending);
      shape.stroke = ResolvePaint(pending.strokeSpec, pending.strokeOpacity, pending);
      // Without a fill or a stroke there is nothing to draw. This also drops shapes whose gradient
      // reference leads nowhere.
      if (shape.fill.type == PaintType::kNone && shape.stroke.type == PaintType::kNone) continue;
      image.shapes.push_back(std::move(shape));
    }
    if (!std::isfinite(image.width) || !std::isfinite(image.height)) return Image{};
    return image;
  }

 private:
  // --- the root ------------------------------------------------------------------------------

  bool StartSvg(const Attributes& attributes) {
    sawSvg_ = true;
    double viewBox[4] = {0, 0, 0, 0};
    bool hasViewBox = false;
    std::string_view align = "xMidYMid", meetOrSlice = "meet";
    // Percentages have no outer viewport to refer to, so their base is 0: a width of "100%" comes
    // out as 0 and is replaced by the view box width below.
    LengthContext lengths{dpi_, 0, 16};
    double width = -1, height = -1;
    for (const auto& [key, value] : attributes) {
      if (key == "width" && !ParseLength(value, lengths, width)) return false;
      if (key == "height" && !ParseLength(value, lengths, height)) return false;
      if (key == "viewBox") {
        if (!ParseViewBox(value, viewBox)) return false;
        hasViewBox = true;
      }
      if (key == "preserveAspectRatio") ParseAspect(value, align, meetOrSlice);
    }
    // Without a view box, user units equal pixels. A size that is also missing stays at -1 and
    // fails the test below.
    if (!hasViewBox) {
      viewBox[2] = width;
      viewBox[3] = height;
    }
    if (width <= 0) width = viewBox[2];
    if (height <= 0) height = viewBox[3];
    if (!(width > 0) || !(height > 0) || !(viewBox[2] > 0) || !(viewBox[3] > 0)) return false;
    width_ = width;
    height_ = height;
    // Percentages inside the document refer to the view box, not to the outer size. This has to be
    // set before the root's own attributes are applied, since a stroke width may be a percentage.
    viewport_[0] = viewBox[2];
    viewport_[1] = viewBox[3];
    unitPixels_ = UnitPixels();
    Style root;
    // Read from the right: the view box is first placed in the pixel area, then pixels are scaled
    // to the result's unit. Every shape inherits this, so points need no later conversion.
    root.xform = Xform::Scale(1 / unitPixels_, 1 / unitPixels_).After(ViewBoxXform(viewBox, align, meetOrSlice));
    if (!ApplyAttributes(attributes, root)) return false;
    styles_.push_back(root);
    return true;
  }

  // Needs exactly four numbers, with nothing but blanks after the last. Whether the size is
  // positive is tested by the caller.
  static bool ParseViewBox(const std::string& value, double* box) {
    size_t pos = 0;
    for (int i = 0; i < 4; ++i) {
      if (i > 0) SkipSeparators(value, pos);
      if (!ReadNumber(value, pos, box[i])) return false;
    }
    return Trim(std::string_view(value).substr(pos)).empty();
  }

  // The views point into the attribute's text, so they hold only while the attributes live. A
  // missing second word means "meet".
  static void ParseAspect(std::string_view value, std::string_view& align, std::string_view& meetOrSlice) {
    value = Trim(value);
    const size_t space = value.find(' ');
    align = value.substr(0, space);
    meetOrSlice = space == std::string_view::npos ? "meet" : Trim(value.substr(space));
  }

  // Moves the view box origin to zero, scales, then shifts by the spare room. For a 100 x 50 box
  // in a 200 x 50 area, "meet" takes the smaller scale, 1, leaving 100 spare across, and xMid
  // shifts by 50. With "slice" the spare room is negative, so the overhang is divided in the same
  // way.
  Xform ViewBoxXform(const double* box, std::string_view align, std::string_view meetOrSlice) const {
    double sx = width_ / box[2], sy = height_ / box[3];
    double tx = 0, ty = 0;
    if (align != "none") {
      const double s = meetOrSlice == "slice" ? std::max(sx, sy) : std::min(sx, sy);
      sx = sy = s;
      const double spareX = width_ - box[2] * s, spareY = height_ - box[3] * s;
      if (Contains(align, "xMid")) tx = spareX / 2;
      if (Contains(align, "xMax")) tx = spareX;
      if (Contains(align, "YMid")) ty = spareY / 2;
      if (Contains(align, "YMax")) ty = spareY;
    }
    return Xform::Translate(tx, ty).After(Xform::Scale(sx, sy)).After(Xform::Translate(-box[0], -box[1]));
  }

  // Pixels per unit of the result; at 96 dpi a "pc" is 16 pixels. An unknown unit counts as
  // pixels.
  double UnitPixels() const {
    if (units_ == "pt") return dpi_ / 72.0;
    if (units_ == "pc") return dpi_ / 6.0;
    if (units_ == "mm") return dpi_ / 25.4;
    if (units_ == "cm") return dpi_ / 2.54;
    if (units_ == "in") return dpi_;
    return 1;
  }

  // --- styles --------------------------------------------------------------------------------

  LengthContext Lengths(int axis) const {
    // Axis 0 takes percentages of the width, 1 of the height, and other values of the diagonal
    // divided by the square root of two: a 300 x 400 view box gives about 353.6. Lengths without a
    // direction, such as stroke widths and radii, use the last.
    const double diagonal = std::sqrt((viewport_[0] * viewport_[0] + viewport_[1] * viewport_[1]) / 2);
    return LengthContext{dpi_, axis == 0 ? viewport_[0] : axis == 1 ? viewport_[1] : diagonal, 16};
  }

  bool ApplyAttributes(const Attributes& attributes, Style& style) {
    // "color" first, so currentColor finds it whatever the order.
    for (const auto& [key, value] : attributes) {
      if (key == "color" && !ParseColor(value, style.currentColor)) return false;
    }
    for (const auto& [key, value] : attributes) {
      if (key == "style") {
        if (!ApplyStyleText(value, style)) return false;
      } else if (key == "transform") {
        Xform local;
        if (!ParseTransform(value, local)) return false;
        // The element's own transform acts first and the inherited one after it, so the order of
        // the two matters.
        style.xform = style.xform.After(local);
      } else if (!ApplyProperty(key, value, style)) {
        return false;
      }
    }
    return true;
  }

  bool ApplyStyleText(std::string_view text, Style& style) {
    size_t pos = 0;
    while (pos < text.size()) {
      size_t end = text.find(';', pos);
      if (end == std::string_view::npos) end = text.size();
      const std::string_view declaration = Trim(text.substr(pos, end - pos));
      pos = end + 1;
      // Lets a trailing or doubled semicolon pass, while a declaration without a colon refuses the
      // document.
      if (declaration.empty()) continue;
      const size_t colon = declaration.find(':');
      if (colon == std::string_view::npos) return false;
      const std::string name(Trim(declaration.substr(0, colon)));
      const std::string value(Trim(declaration.substr(colon + 1)));
      if (name == "color") {
        if (!ParseColor(value, style.currentColor)) return false;
      } else if (!ApplyProperty(name, value, style)) {
        return false;
      }
    }
    return true;
  }

  // False for a value we cannot read, or a property whose effect we cannot draw.
  bool ApplyProperty(const std::string& name, const std::string& rawValue, Style& style) {
    const std::string_view value = Trim(rawValue);
    // The style began as a copy of the parent's, so an inherited value is already in place.
    if (value == "inherit") return true;
    double number;
    if (name == "fill") return ParsePaint(value, style, style.fill);
    if (name == "stroke") return ParsePaint(value, style, style.stroke);
    if (name == "fill-opacity") return ParseFraction(value, style.fillOpacity);
    if (name == "stroke-opacity") return ParseFraction(value, style.strokeOpacity);
    if (name == "opacity") {
      // Read into a temporary because the result multiplies the inherited opacity rather than
      // replacing it.
      if (!ParseFraction(value, number)) return false;
      style.opacity *= number;
      return true;
    }
    // A negative width refuses the document, as does a miter limit below 1.
    if (name == "stroke-width") return ParseLength(value, Lengths(2), style.strokeWidth) && style.strokeWidth >= 0;
    if (name == "stroke-miterlimit") return ParseNumber(value, style.miterLimit) && style.miterLimit >= 1;
    if (name == "stroke-dashoffset") return ParseLength(value, Lengths(2), style.dashOffset);
    if (name == "stroke-dasharray") return ParseDashArray(value, Lengths(2), style);
    if (name == "stroke-linejoin") return ParseJoin(value, style.join);
    if (name == "stroke-linecap") return ParseCap(value, style.cap);
    if (name == "fill-rule") return ParseFillRule(value, style.fillRule);
    if (name == "display") {
      style.displayed = value != "none";
      return true;
    }
    if (name == "visibility") {
      // Values other than "visible", such as "hidden" and "collapse", hide the shape.
      style.visible = value == "visible";
      return true;
    }
    if (name == "stop-color") {
      if (value == "currentColor") {
        style.stopColor = style.currentColor;
        return true;
      }
      return ParseColor(value, style.stopColor);
    }
    if (name == "stop-opacity") return ParseFraction(value, style.stopOpacity);
    // These would change the picture in ways that cannot be drawn, so any value but "none" refuses
    // the document.
    if (name == "filter" || name == "mask" || name == "clip-path" || name == "marker" || name == "marker-start" ||
        name == "marker-mid" || name == "marker-end") {
      return value == "none";
    }
    return true;  // geometry and other attributes are read by the element, or do not draw
  }

  static bool ParseJoin(std::string_view value, LineJoin& join) {
    // The two less common joins are drawn as a plain miter.
    if (value == "miter" || value == "miter-clip" || value == "arcs") join = LineJoin::kMiter;
    else if (value == "round") join = LineJoin::kRound;
    else if (value == "bevel") join = LineJoin::kBevel;
    else return false;
    return true;
  }

  static bool ParseCap(std::string_view value, LineCap& cap) {
    if (value == "butt") cap = LineCap::kButt;
    else if (value == "round") cap = LineCap::kRound;
    else if (value == "square") cap = LineCap::kSquare;
    else return false;
    return true;
  }

  static bool ParseFillRule(std::string_view value, FillRule& rule) {
    if (value == "nonzero") rule = FillRule::kNonZero;
    else if (value == "evenodd") rule = FillRule::kEvenOdd;
    else return false;
    return true;
  }

  // --- shapes --------------------------------------------------------------------------------

  static const std::string* Find(const Attributes& attributes, const char* name) {
    for (const auto& attribute : attributes) {
      if (attribute.first == name) return &attribute.second;
    }
    return nullptr;
  }

  // A geometry length: absent gives the fallback, malformed fails.
  bool Length(const Attributes& attributes, const char* name, int axis, double fallback, double& out) const {
    const std::string* value = Find(attributes, name);
    if (value == nullptr) {
      out = fallback;
      return true;
    }
    return ParseLength(*value, Lengths(axis), out);
  }

  // Adds the outline to the builder in user space; the transform is applied later, in FillShape. A
  // path without data or a polyline without points succeeds and adds nothing, while malformed
  // numbers fail.
  bool BuildGeometry(const std::string& name, const Attributes& a, PathBuilder& builder) const {
    double x = 0, y = 0, w = 0, h = 0, rx = -1, ry = -1, cx = 0, cy = 0, r = 0, x2 = 0, y2 = 0;
    if (name == "path") {
      const std::string* data = Find(a, "d");
      return data == nullptr || ParsePathData(*data, builder);
    }
    if (name == "rect") {
      if (!Length(a, "x", 0, 0, x) || !Length(a, "y", 1, 0, y) || !Length(a, "width", 0, 0, w) ||
          !Length(a, "height", 1, 0, h) || !Length(a, "rx", 0, -1, rx) || !Length(a, "ry", 1, -1, ry)) {
        return false;
      }
      // -1 marks an absent radius, and a single given one serves for both: rx = 4 alone gives 4
      // and 4. With neither given, both stay -1.
      if (rx < 0) rx = ry;
      if (ry < 0) ry = rx;
      AddRect(builder, x, y, w, h, rx, ry);
      return true;
    }
    if (name == "circle") {
      if (!Length(a, "cx", 0, 0, cx) || !Length(a, "cy", 1, 0, cy) || !Length(a, "r", 2, 0, r)) return false;
      AddEllipse(builder, cx, cy, r, r);
      return true;
    }
    if (name == "ellipse") {
      if (!Length(a, "cx", 0, 0, cx) || !Length(a, "cy", 1, 0, cy) || !Length(a, "rx", 0, 0, rx) ||
          !Length(a, "ry", 1, 0, ry)) {
        return false;
      }
      AddEllipse(builder, cx, cy, rx, ry);
      return true;
    }
    if (name == "line") {
      if (!Length(a, "x1", 0, 0, x) || !Length(a, "y1", 1, 0, y) || !Length(a, "x2", 0, 0, x2) ||
          !Length(a, "y2", 1, 0, y2)) {
        return false;
      }
      builder.MoveTo(x, y);
      builder.LineTo(x2, y2);
      return true;
    }
    // Only polyline and polygon are left at this point.
    const std::string* points = Find(a, "points");
    return points == nullptr || AddPolyline(builder, *points, name == "polygon");
  }

  bool AddShape(const std::string& name, const Attributes& attributes, const Style& style) {
    if (shapes_.size() >= kMaxShapes) return false;
    // The builder may use only what earlier shapes left of the document's point allowance.
    PathBuilder builder(kMaxPoints - points_);
    if (!BuildGeometry(name, attributes, builder) || builder.Overflowed()) return false;
    std::vector<CubicPath> paths = builder.Take();
    // An element without geometry is accepted but makes no shape. This also guarantees the first
    // path that UnionBounds reads.
    if (paths.empty()) return true;
    PendingShape pending;
    pending.xform = style.xform;
    pending.fillSpec = style.fill;
    pending.strokeSpec = style.stroke;
    pending.fillOpacity = style.fillOpacity;
    pending.strokeOpacity = style.strokeOpacity;
    if (!FillShape(style, attributes, paths, pending)) return false;
    shapes_.push_back(std::move(pending));
    return true;
  }

  // False when a coordinate or width overflows.
  bool FillShape(const Style& style, const Attributes& attributes, const std::vector<CubicPath>& paths,
                 PendingShape& pending) {
    Shape& shape = pending.shape;
    if (const std::string* id = Find(attributes, "id")) shape.id = *id;
    // A shape has one stroke width, so an uneven transform is reduced to a mean factor for the
    // width, dashes and dash offset. Under an even scale of 2, a width of 3 becomes 6. The miter
    // limit is a ratio and stays unscaled.
    const double scale = style.xform.MeanScale();
    shape.opacity = float(style.opacity);
    shape.strokeWidth = float(style.strokeWidth * scale);
    shape.strokeDashOffset = float(style.dashOffset * scale);
    shape.strokeDashCount = style.dashCount;
    for (int i = 0; i < style.dashCount; ++i) {
      shape.strokeDashArray[i] = float(style.dashes[i] * scale);
      // A finite double can still become infinite as a float, so the tests follow the conversion.
      if (!std::isfinite(shape.strokeDashArray[i])) return false;
    }
    shape.strokeLineJoin = style.join;
    shape.strokeLineCap = style.cap;
    shape.miterLimit = float(style.miterLimit);
    shape.fillRule = style.fillRule;
    shape.visible = style.visible;
    double* local = pending.localBounds;
    // The box starts inside out, so the first point sets all four sides.
    local[0] = local[1] = HUGE_VAL;
    local[2] = local[3] = -HUGE_VAL;
    for (const CubicPath& source : paths) {
      Path path;
      path.closed = source.closed;
      path.points.reserve(source.points.size());
      for (size_t i = 0; i + 1 < source.points.size(); i += 2) {
        // Control points count as well as end points. The box therefore encloses the curve but can
        // be larger than it.
        const double lx = source.points[i], ly = source.points[i + 1];
        local[0] = std::min(local[0], lx);
        local[1] = std::min(local[1], ly);
        local[2] = std::max(local[2], lx);
        local[3] = std::max(local[3], ly);
        double x, y;
        style.xform.Apply(lx, ly, x, y);
        path.points.push_back(float(x));
        path.points.push_back(float(y));
        if (!std::isfinite(path.points.back()) || !std::isfinite(path.points[path.points.size() - 2])) return false;
      }
      // Charged to the allowance that the next shape's builder receives.
      points_ += source.points.size() / 2;
      SetBounds(path.points, path.bounds);
      shape.paths.push_back(std::move(path));
    }
    UnionBounds(shape);
    // Two finite coordinates may lie so far apart that their difference overflows, and a gradient
    // uses these differences as its scale.
    return std::isfinite(shape.strokeWidth) && std::isfinite(shape.strokeDashOffset) &&
           std::isfinite(local[2] - local[0]) && std::isfinite(local[3] - local[1]);
  }

  // Needs at least one point, as it starts from the first.
  static void SetBounds(const std::vector<float>& points, float* bounds) {
    bounds[0] = bounds[2] = points[0];
    bounds[1] = bounds[3] = points[1];
    for (size_t i = 2; i + 1 < points.size(); i += 2) {
      bounds[0] = std::min(bounds[0], points[i]);
      bounds[1] = std::min(bounds[1], points[i + 1]);
      bounds[2] = std::max(bounds[2], points[i]);
      bounds[3] = std::max(bounds[3], points[i + 1]);
    }
  }

  static void UnionBounds(Shape& shape) {
    std::copy(shape.paths[0].bounds, shape.paths[0].bounds + 4, shape.bounds);
    for (const Path& path : shape.paths) {
      shape.bounds[0] = std::min(shape.bounds[0], path.bounds[0]);
      shape.bounds[1] = std::min(shape.bounds[1], path.bounds[1]);
      shape.bounds[2] = std::max(shape.bounds[2], path.bounds[2]);
      shape.bounds[3] = std::max(shape.bounds[3], path.bounds[3]);
    }
  }

  // --- gradients -----------------------------------------------------------------------------

  bool StartGradient(const std::string& name, const Attributes& attributes) {
    // Gradients do not nest: one that starts before the last has ended refuses the document.
    if (gradient_ != nullptr || gradients_.size() >= kMaxGradients) return false;
    GradientDef def;
    def.radial = name == "radialGradient";
    std::string id;
    for (const auto& [key, value] : attributes) {
      if (key == "id") id = value;
      else if (key == "href" || key == "xlink:href") def.href = value.size() > 1 && value[0] == '#' ? value.substr(1) : "";
      else def.attributes[key] = value;
    }
    // Without an id nothing can refer to it; a later definition of an id is ignored.
    ignoredGradient_ = id.empty() || gradients_.count(id) != 0;
    if (ignoredGradient_) {
      // A scratch gradient stands in, so that the stops inside are accepted and then discarded in
      // AddStop.
      scratch_ = GradientDef{};
      gradient_ = &scratch_;
      return true;
    }
    // Later insertions into a std::map do not move its elements, so the pointer stays good while
    // the stops are read.
    gradient_ = &gradients_.emplace(id, std::move(def)).first->second;
    return true;
  }

  bool AddStop(const Attributes& attributes, const Style& style) {
    if (gradient_ == nullptr) return false;
    if (ignoredGradient_) return true;
    double offset = 0;
    if (const std::string* value = Find(attributes, "offset")) {
      if (!ParseFraction(*value, offset)) return false;
    }
    if (gradient_->stops.size() >= kMaxStops) return true;
    // Offsets never run backwards: a stop at 0.3 after one at 0.5 is moved to 0.5.
    if (!gradient_->stops.empty()) offset = std::max(offset, double(gradient_->stops.back().offset));
    // The stop's opacity becomes its alpha byte: 0.5 gives 127.5, rounded to 128.
    const uint32_t alpha = uint32_t(std::lround(style.stopOpacity * 255));
    gradient_->stops.push_back(GradientStop{(style.stopColor & 0x00FFFFFFu) | (alpha << 24), float(offset)});
    return true;
  }

  // A geometry attribute of a gradient, looked up along its references.
  const std::string* GradientAttribute(const GradientDef& def, const char* name) const {
    const GradientDef* current = &def;
    // The nearest definition wins. The depth limit also ends references that form a circle, such
    // as a to b and back to a.
    for (int depth = 0; current != nullptr && depth < kMaxGradientReferences; ++depth) {
      auto it = current->attributes.find(name);
      if (it != current->attributes.end()) return &it->second;
      current = FindGradient(current->href);
    }
    return nullptr;
  }

  const std::vector<GradientStop>* GradientStops(const GradientDef& def) const {
    const GradientDef* current = &def;
    for (int depth = 0; current != nullptr && depth < kMaxGradientReferences; ++depth) {
      // Stops are taken as a whole from the first gradient in the chain that has any; lists are
      // not combined.
      if (!current->stops.empty()) return &current->stops;
      current = FindGradient(current->href);
    }
    return nullptr;
  }

  const GradientDef* FindGradient(const std::string& id) const {
    if (id.empty()) return nullptr;
    auto it = gradients_.find(id);
    return it == gradients_.end() ? nullptr : &it->second;
  }

  // A gradient coordinate: a fraction of the bounding box, or a user-space length.
  double GradientCoordinate(const GradientDef& def, const char* name, bool boundingBox, int axis,
                            double fallback) const {
    // An unreadable coordinate falls back to its default, unlike a shape's, which refuses the
    // document.
    const std::string* value = GradientAttribute(def, name);
    if (value == nullptr) return fallback;
    double result;
    if (boundingBox) {
      std::string_view text = Trim(*value);
      size_t pos = 0;
      if (!ReadNumber(text, pos, result)) return fallback;
      // "50%" and "0.5" mean the same fraction of the box.
      if (pos < text.size() && text[pos] == '%') result /= 100.0;
      return result;
    }
    if (!ParseLength(*value, Lengths(axis), result)) return fallback;
    return result;
  }

  // An unknown id, or a chain without stops, gives no paint. For a plain colour the opacity scales
  // the alpha: 255 at 0.5 becomes 128.
  Paint ResolvePaint(const PaintSpec& spec, double opacity, const PendingShape& pending) const {
    Paint paint;
    if (spec.kind == PaintSpecKind::kColor) {
      paint.type = PaintType::kColor;
      const uint32_t alpha = uint32_t(std::lround(((spec.color >> 24) / 255.0) * opacity * 255));
      paint.color = (spec.color & 0x00FFFFFFu) | (alpha << 24);
      return paint;
    }
    if (spec.kind != PaintSpecKind::kUrl) return paint;
    const GradientDef* def = FindGradient(spec.url);
    if (def == nullptr) return paint;
    const std::vector<GradientStop>* stops = GradientStops(*def);
    if (stops == nullptr) return paint;
    // A single stop has nothing to blend with and becomes a flat colour.
    if (stops->size() == 1) {
      paint.type = PaintType::kColor;
      paint.color = stops->front().color;
      return paint;
    }
    return GradientPaint(*def, *stops, pending);
  }

  // Builds the map from gradient space to the image, innermost step last: unit geometry,
  // gradientTransform, bounding box if used, then the shape's transform. Its inverse is stored, so
  // drawing can turn an image point straight into a gradient position. Whether the gradient is
  // radial is decided by def itself, not by one it refers to.
  Paint GradientPaint(const GradientDef& def, const std::vector<GradientStop>& stops, const PendingShape& pending) const {
    const std::string* units = GradientAttribute(def, "gradientUnits");
    const bool boundingBox = units == nullptr || *units != "userSpaceOnUse";
    Xform toUser = pending.xform;
    if (boundingBox) {
      const double* b = pending.localBounds;
      // Maps the unit square onto the shape's box, so the fractions 0 and 1 fall on its edges.
      toUser = toUser.After(Xform::Translate(b[0], b[1])).After(Xform::Scale(b[2] - b[0], b[3] - b[1]));
    }
    if (const std::string* transform = GradientAttribute(def, "gradientTransform")) {
      Xform local;
      // A transform that cannot be read is left out instead of failing.
      if (ParseTransform(*transform, local)) toUser = toUser.After(local);
    }
    auto gradient = std::make_shared<Gradient>();
    Xform unit;
    if (def.radial) {
      const double cx = GradientCoordinate(def, "cx", boundingBox, 0, boundingBox ? 0.5 : viewport_[0] / 2);
      const double cy = GradientCoordinate(def, "cy", boundingBox, 1, boundingBox ? 0.5 : viewport_[1] / 2);
      const double r = GradientCoordinate(def, "r", boundingBox, 2, boundingBox ? 0.5 : Lengths(2).percentBase / 2);
      // The focus defaults to the centre, so cx and cy have to be known first.
      const double fx = GradientCoordinate(def, "fx", boundingBox, 0, cx);
      const double fy = GradientCoordinate(def, "fy", boundingBox, 1, cy);
      unit = Xform{{r, 0, 0, r, cx, cy}};
      // The focus is stored relative to the centre in units of the radius: with cx = 0.5, r = 0.5
      // and fx = 0.75 it is 0.5.
      gradient->fx = r > 0 ? float((fx - cx) / r) : 0;
      gradient->fy = r > 0 ? float((fy - cy) / r) : 0;
      if (!std::isfinite(gradient->fx) || !std::isfinite(gradient->fy)) gradient->fx = gradient->fy = 0;
    } else {
      const double x1 = GradientCoordinate(def, "x1", boundingBox, 0, 0);
      const double y1 = GradientCoordinate(def, "y1", boundingBox, 1, 0);
      const double x2 = GradientCoordinate(def, "x2", boundingBox, 0, boundingBox ? 1 : viewport_[0]);
      const double y2 = GradientCoordinate(def, "y2", boundingBox, 1, 0);
      const double dx = x2 - x1, dy = y2 - y1;
      // Sends (0, 0) to the start point and (0, 1) to the end point, with the other axis at right
      // angles and equally long. The default start (0, 0) and end (1, 0) of a box gradient send
      // (0, 1) to (1, 0).
      unit = Xform{{dy, -dx, dx, dy, x1, y1}};
    }
    Xform inverse;
    Paint paint;
    if (!toUser.After(unit).Inverse(inverse)) {
      // A gradient of no extent paints with its last stop.
      paint.type = PaintType::kColor;
      paint.color = stops.back().color;
      return paint;
    }
    for (int i = 0; i < 6; ++i) {
      gradient->xform[i] = float(inverse.m[i]);
      // An inverse too large for a float leaves the shape without this paint.
      if (!std::isfinite(gradient->xform[i])) return Paint{};
    }
    const std::string* spread = GradientAttribute(def, "spreadMethod");
    gradient->spread = spread == nullptr ? Spread::kPad
                       : *spread == "reflect" ? Spread::kReflect
                       : *spread == "repeat"  ? Spread::kRepeat
                                              : Spread::kPad;
    // Copied, because the list may belong to a referenced gradient and the image outlives the
    // document object.
    gradient->stops = stops;
    paint.type = def.radial ? PaintType::kRadialGradient : PaintType::kLinearGradient;
    paint.gradient = std::move(gradient);
    return paint;
  }

  double dpi_;
  std::string units_;
  bool sawSvg_ = false;
  // The size is in pixels; unitPixels_ is the number of pixels in one unit of the result.
  double width_ = 0, height_ = 0, unitPixels_ = 1;
  // View box width and height, the base for percentages.
  double viewport_[2] = {0, 0};
  // The root's style lies at the bottom, so while elements are open this holds one entry more than
  // elements_.
  std::vector<Style> styles_;
  std::vector<std::string> elements_;
  // Open elements within the subtree being passed over; 0 while reading normally.
  int skipDepth_ = 0;
  int defsDepth_ = 0;
  std::vector<PendingShape> shapes_;
  size_t points_ = 0;
  std::map<std::string, GradientDef> gradients_;
  GradientDef* gradient_ = nullptr;  // the gradient whose stops are being read
  GradientDef scratch_;
  bool ignoredGradient_ = false;
};

}  // namespace

Image Parse(const char* text, size_t length, const char* units, float dpi) {
  if (text == nullptr || length == 0 || length > kMaxTextLength) return Image{};
  Document document(units, dpi);
  // A refusal partway through discards what was already built, so a caller gets a complete image
  // or an empty one.
  if (!ReadXml(std::string_view(text, length), document)) return Image{};
  return document.Finish();
}

}  // namespace plugsvg
