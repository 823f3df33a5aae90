// The SVG parser: geometry, units, paints and gradients, strokes, and what it refuses.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "graphics/svg/SvgImage.h"
#include "svg_test_support.h"

namespace {

using plugsvg::Image;
using plugsvg::PaintType;

// The defaults of px at 96 dpi make one user unit one image unit, so most tests can compare
// coordinates directly.
Image ParseText(const std::string& text, const char* units = "px", float dpi = 96) {
  return plugsvg::Parse(text.data(), text.size(), units, dpi);
}

// A caller's rootAttributes replace the default 100 by 50 size altogether, so a root with only a
// viewBox has no width or height.
std::string Svg(const std::string& body, const std::string& rootAttributes = "width=\"100\" height=\"50\"") {
  return "<svg xmlns=\"http://www.w3.org/2000/svg\" " + rootAttributes + ">" + body + "</svg>";
}

// Applies a gradient's image-to-gradient transform.
void ToGradient(const plugsvg::Gradient& g, double x, double y, double& gx, double& gy) {
  // The six values are an affine matrix stored by columns: entries 0 and 1 weight x, 2 and 3
  // weight y, 4 and 5 shift the result.
  gx = g.xform[0] * x + g.xform[2] * y + g.xform[4];
  gy = g.xform[1] * x + g.xform[3] * y + g.xform[5];
}

TEST(SvgParser, RectangleBecomesOneClosedCubicPath) {
  const Image image = ParseText(Svg("<rect x=\"10\" y=\"5\" width=\"30\" height=\"20\" fill=\"#ff8000\"/>"));
  ASSERT_FALSE(image.IsEmpty());
  EXPECT_FLOAT_EQ(image.width, 100);
  EXPECT_FLOAT_EQ(image.height, 50);
  ASSERT_EQ(image.shapes.size(), 1u);
  const plugsvg::Shape& shape = image.shapes[0];
  EXPECT_EQ(shape.fill.type, PaintType::kColor);
  EXPECT_EQ(shape.fill.color, plugsvg::PackColor(255, 128, 0));
  // The rectangle names no stroke, and the default is none.
  EXPECT_EQ(shape.stroke.type, PaintType::kNone);
  ASSERT_EQ(shape.paths.size(), 1u);
  const plugsvg::Path& path = shape.paths[0];
  EXPECT_TRUE(path.closed);
  // A path holds one start point and then three points for each cubic, so the count is 3n + 1, for
  // example 13 for four cubics.
  EXPECT_EQ((path.PointCount() - 1) % 3, 0);
  EXPECT_FLOAT_EQ(path.bounds[0], 10);
  EXPECT_FLOAT_EQ(path.bounds[1], 5);
  // Bounds are minimum x, minimum y, maximum x, maximum y, so the far corner is 10 + 30 and 5 +
  // 20.
  EXPECT_FLOAT_EQ(path.bounds[2], 40);
  EXPECT_FLOAT_EQ(path.bounds[3], 25);
  EXPECT_FLOAT_EQ(shape.bounds[2], 40);
}

TEST(SvgParser, PathCommandsEndWhereTheyMust) {
  struct Case {
    const char* data;
    // Absolute coordinates, even where the command is relative: "M10 10 l10 5" ends at 20,15.
    float endX, endY;
    bool closed;
  };
  // Closing returns to the start of the subpath: "h-5" stops at 10,15 and "z" goes back to 10,10.
  // In "a5 5 0 1120 0" the first two digits of 1120 are the arc flags and 20 is the x distance.
  // Radii of 5 cannot span 20 units, so SVG scales them up until they do.
  const Case cases[] = {
      {"M10 10 L20 10", 20, 10, false},
      {"M10 10 l10 5", 20, 15, false},
      {"M10 10 H30 V40", 30, 40, false},
      {"m10 10 h5 v5 h-5 z", 10, 10, true},
      {"M0 0 C10 0 20 10 20 20 S30 40 40 40", 40, 40, false},
      {"M0 0 Q10 0 10 10 T20 20", 20, 20, false},
      {"M0 0 A10 10 0 0 1 20 0", 20, 0, false},
      {"M0,0 a10,10 0 1,0 20,0", 20, 0, false},
      {"M0 0a5 5 0 1120 0", 20, 0, false},  // flags without separators
      {"M1e1 1E1L-1.5e+0 .5", -1.5f, 0.5f, false},
      {"M10 10 20 20 30 10", 30, 10, false},  // extra pairs after a move are lines
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.data);
    // The stroke is needed because a shape with neither fill nor stroke is left out of the image,
    // and fill is off here.
    const Image image = ParseText(Svg(std::string("<path fill=\"none\" stroke=\"red\" d=\"") + c.data + "\"/>"));
    ASSERT_EQ(image.shapes.size(), 1u);
    const plugsvg::Path& path = image.shapes[0].paths.back();
    ASSERT_EQ((path.PointCount() - 1) % 3, 0);
    // Points are stored flat as x, y, x, y, so the last two floats are the end point.
    EXPECT_NEAR(path.points[path.points.size() - 2], c.endX, 1e-4);
    EXPECT_NEAR(path.points.back(), c.endY, 1e-4);
    EXPECT_EQ(path.closed, c.closed);
  }
}

TEST(SvgParser, ArcAndCirclePointsLieOnTheCircle) {
  // The arc from 30,25 to 70,25 with radius 20 is half of the same circle around 50,25, so one
  // loop can check both shapes.
  const Image image = ParseText(Svg("<circle cx=\"50\" cy=\"25\" r=\"20\"/><path d=\"M30 25 A20 20 0 0 1 70 25\"/>"));
  ASSERT_EQ(image.shapes.size(), 2u);
  for (const plugsvg::Shape& shape : image.shapes) {
    const std::vector<float>& p = shape.paths[0].points;
    // Six floats are three points, so the loop visits points 0, 3, 6 and so on. The two control
    // points in between do not lie on the circle.
    for (size_t i = 0; i < p.size(); i += 6) {  // the end points of each cubic
      EXPECT_NEAR(std::hypot(p[i] - 50, p[i + 1] - 25), 20, 1e-3);
    }
    // The middle of the first cubic stays within 0.03 % of the radius.
    const double mx = (p[0] + 3 * p[2] + 3 * p[4] + p[6]) / 8, my = (p[1] + 3 * p[3] + 3 * p[5] + p[7]) / 8;
    // Weights 1, 3, 3, 1 over 8 give the point of a cubic Bézier at t = 0.5. The tolerance comes
    // to 0.006 units.
    EXPECT_NEAR(std::hypot(mx - 50, my - 25), 20, 20 * 3e-4);
  }
  // The upper half: the sweep flag turns clockwise on screen, through y = 5.
  EXPECT_NEAR(image.shapes[1].bounds[1], 5, 1e-3);
}

TEST(SvgParser, UnitsViewBoxAndTransformsPlacePoints) {
  struct Case {
    std::string root;
    std::string body;
    const char* units;
    float width, height;
    float x, y;  // where the rectangle's top-left corner lands
  };
  // One inch is 96 px and 72 pt, so in pt a coordinate of 1 px becomes 0.75. A 10 by 5 viewBox on
  // 100 by 50 scales by 10 and takes 1,2 to 10,20. A viewBox starting at 10,10 shifts 15,20 to
  // 5,10. A 10 by 10 viewBox on 200 by 100 takes the smaller factor 10, which leaves 100 units of
  // width, half of them on the left.
  const Case cases[] = {
      {"width=\"1in\" height=\"2in\"", "<rect x=\"1\" y=\"2\" width=\"3\" height=\"4\"/>", "px", 96, 192, 1, 2},
      {"width=\"72pt\" height=\"36pt\"", "<rect x=\"1\" y=\"2\" width=\"3\" height=\"4\"/>", "pt", 72, 36, 0.75f, 1.5f},
      {"viewBox=\"0 0 10 5\" width=\"100\" height=\"50\"", "<rect x=\"1\" y=\"2\" width=\"3\" height=\"1\"/>", "px",
       100, 50, 10, 20},
      {"viewBox=\"10 10 20 20\"", "<rect x=\"15\" y=\"20\" width=\"3\" height=\"1\"/>", "px", 20, 20, 5, 10},
      {"viewBox=\"0 0 10 10\" width=\"200\" height=\"100\"", "<rect x=\"0\" y=\"0\" width=\"1\" height=\"1\"/>", "px",
       200, 100, 50, 0},  // meet, centred
      {"width=\"100\" height=\"100\"", "<g transform=\"translate(10,20) scale(2)\"><rect x=\"1\" y=\"1\" width=\"1\" height=\"1\"/></g>",
       "px", 100, 100, 12, 22},
      {"width=\"100\" height=\"100\"", "<rect transform=\"rotate(90)\" x=\"10\" y=\"-20\" width=\"5\" height=\"1\"/>",
       "px", 100, 100, 19, 10},
      {"width=\"100\" height=\"100\"", "<rect x=\"10%\" y=\"50%\" width=\"1\" height=\"1\"/>", "px", 100, 100, 10, 50},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.root + c.body);
    const Image image = ParseText(Svg(c.body, c.root), c.units);
    ASSERT_FALSE(image.IsEmpty());
    EXPECT_NEAR(image.width, c.width, 1e-3);
    EXPECT_NEAR(image.height, c.height, 1e-3);
    ASSERT_EQ(image.shapes.size(), 1u);
    // This is the smallest corner after all transforms, which need not be the corner as written.
    // rotate(90) maps x,y to -y,x, so x 10 to 15 and y -20 to -19 become x 19 to 20 and y 10 to
    // 15. With "translate(10,20) scale(2)" the scale acts first: 1 becomes 2, then 12 and 22.
    EXPECT_NEAR(image.shapes[0].bounds[0], c.x, 1e-3);
    EXPECT_NEAR(image.shapes[0].bounds[1], c.y, 1e-3);
  }
}

TEST(SvgParser, StrokeAttributesAndOpacity) {
  const Image image = ParseText(Svg(
      "<g opacity=\"0.5\" transform=\"scale(2)\"><path d=\"M0 0 L10 10\" fill=\"none\" "
      "style=\"stroke: rgb(0, 100%, 0); stroke-width: 3; stroke-linejoin: round; stroke-linecap: square; "
      "stroke-miterlimit: 7; stroke-dasharray: 1 2 3; stroke-dashoffset: 1.5; stroke-opacity: 50%\" "
      "opacity=\"0.5\"/></g>"));
  ASSERT_EQ(image.shapes.size(), 1u);
  const plugsvg::Shape& s = image.shapes[0];
  EXPECT_EQ(s.fill.type, PaintType::kNone);
  EXPECT_EQ(s.stroke.type, PaintType::kColor);
  // The mask keeps the three colour bytes. The top byte is alpha and is checked on its own, where
  // 50% of 255 rounds to 128.
  EXPECT_EQ(s.stroke.color & 0xFFFFFFu, plugsvg::PackColor(0, 255, 0) & 0xFFFFFFu);
  EXPECT_EQ(s.stroke.color >> 24, 128u);  // stroke-opacity in the colour's alpha
  EXPECT_FLOAT_EQ(s.opacity, 0.25f);     // group and element opacity
  // scale(2) also acts on stroke lengths: the width goes from 3 to 6, the dashes from 1 2 3 to 2 4
  // 6 and the offset from 1.5 to 3. The miter limit is a ratio and stays 7.
  EXPECT_FLOAT_EQ(s.strokeWidth, 6);
  EXPECT_EQ(s.strokeLineJoin, plugsvg::LineJoin::kRound);
  EXPECT_EQ(s.strokeLineCap, plugsvg::LineCap::kSquare);
  EXPECT_FLOAT_EQ(s.miterLimit, 7);
  ASSERT_EQ(s.strokeDashCount, 6);  // an odd list repeats
  const float dashes[] = {2, 4, 6, 2, 4, 6};
  for (int i = 0; i < 6; ++i) EXPECT_FLOAT_EQ(s.strokeDashArray[i], dashes[i]);
  EXPECT_FLOAT_EQ(s.strokeDashOffset, 3);
}

TEST(SvgParser, LinearGradientOnTheBoundingBoxRunsAcrossTheShape) {
  const Image image = ParseText(Svg(
      "<defs><linearGradient id=\"g\" spreadMethod=\"reflect\"><stop offset=\"0\" stop-color=\"#000\"/>"
      "<stop offset=\"50%\" style=\"stop-color:#fff; stop-opacity:0.5\"/><stop offset=\"0.2\" stop-color=\"red\"/>"
      "</linearGradient></defs><rect x=\"20\" y=\"10\" width=\"40\" height=\"20\" fill=\"url(#g)\"/>"));
  ASSERT_EQ(image.shapes.size(), 1u);
  const plugsvg::Paint& fill = image.shapes[0].fill;
  ASSERT_EQ(fill.type, PaintType::kLinearGradient);
  ASSERT_TRUE(fill.gradient);
  EXPECT_EQ(fill.gradient->spread, plugsvg::Spread::kReflect);
  ASSERT_EQ(fill.gradient->stops.size(), 3u);
  // The stop's opacity goes into the alpha of its colour, 0.5 becoming 128, and "#fff" expands to
  // 255 for each channel.
  EXPECT_EQ(fill.gradient->stops[1].color, plugsvg::PackColor(255, 255, 255, 128));
  EXPECT_FLOAT_EQ(fill.gradient->stops[2].offset, 0.5f);  // offsets never go back
  // The position along a linear gradient comes out in gy. Without explicit coordinates it runs
  // across the bounding box from left to right, here x 20 to 60, so those edges map to 0 and 1.
  double gx, gy;
  ToGradient(*fill.gradient, 20, 10, gx, gy);
  EXPECT_NEAR(gy, 0, 1e-5);
  ToGradient(*fill.gradient, 60, 30, gx, gy);
  EXPECT_NEAR(gy, 1, 1e-5);
  // Halfway across gives 0.5. This point and the previous one share y = 30, so the change from 1
  // to 0.5 comes from x alone.
  ToGradient(*fill.gradient, 40, 30, gx, gy);
  EXPECT_NEAR(gy, 0.5, 1e-5);
}

TEST(SvgParser, RadialGradientInUserSpaceFollowsReferences) {
  const Image image = ParseText(Svg(
      "<radialGradient id=\"base\"><stop offset=\"0\" stop-color=\"#123456\"/><stop offset=\"1\" stop-color=\"#654321\"/>"
      "</radialGradient><radialGradient id=\"r\" xlink:href=\"#base\" gradientUnits=\"userSpaceOnUse\" cx=\"50\" "
      "cy=\"25\" r=\"10\" fx=\"55\"/><circle cx=\"50\" cy=\"25\" r=\"20\" fill=\"url(#r)\" stroke=\"url(#missing)\"/>"));
  ASSERT_EQ(image.shapes.size(), 1u);
  const plugsvg::Paint& fill = image.shapes[0].fill;
  ASSERT_EQ(fill.type, PaintType::kRadialGradient);
  // The gradient "r" has no stops of its own and takes both from "base" through its reference.
  EXPECT_EQ(fill.gradient->stops.size(), 2u);
  // A reference to an unknown id leaves the stroke without paint; it does not make the parser
  // refuse the document.
  EXPECT_EQ(image.shapes[0].stroke.type, PaintType::kNone);
  double gx, gy;
  // In gradient space the centre is the origin and the circle has radius 1. The point at 50,35
  // lies 10 units away, one full radius, and hypot keeps the check free of any rotation of that
  // space.
  ToGradient(*fill.gradient, 50, 25, gx, gy);
  EXPECT_NEAR(gx, 0, 1e-5);
  EXPECT_NEAR(gy, 0, 1e-5);
  ToGradient(*fill.gradient, 50, 35, gx, gy);
  EXPECT_NEAR(std::hypot(gx, gy), 1, 1e-5);
  // The focus is stored relative to centre and radius: (55 - 50) / 10 is 0.5.
  EXPECT_FLOAT_EQ(fill.gradient->fx, 0.5f);
}

TEST(SvgParser, PassesOverWhatDoesNotDraw) {
  const Image image = ParseText(
      "<?xml version=\"1.0\"?><!DOCTYPE svg PUBLIC \"-//W3C//DTD SVG 1.1//EN\" \"x.dtd\"><!-- comment -->"
      "<svg width=\"10\" height=\"10\" xmlns:sodipodi=\"x\"><title>t &amp; &#x41;</title><metadata><a><b/></a></metadata>"
      "<sodipodi:namedview pagecolor=\"#fff\"/><desc>d</desc>"
      "<g display=\"none\"><text>never read</text></g>"
      "<rect width=\"1\" height=\"1\" visibility=\"hidden\"><title>x</title></rect>"
      "<rect width=\"0\" height=\"1\"/><path d=\"\"/><path d=\"M1 1\"/>"
      "<rect width=\"1\" height=\"1\" fill=\"none\"/>"
      "<circle r=\"2\" fill=\"currentColor\" color=\"lime\"/></svg>");
  ASSERT_FALSE(image.IsEmpty());
  // The two shapes are the hidden rectangle and the circle. A hidden element stays in the list
  // with visible false, while display none, a zero width, an empty path, a lone move and a missing
  // paint leave no shape. Text normally makes the parser refuse a document, but not inside a group
  // that is not displayed.
  ASSERT_EQ(image.shapes.size(), 2u);
  EXPECT_FALSE(image.shapes[0].visible);
  // currentColor takes the element's own color attribute, here lime.
  EXPECT_EQ(image.shapes[1].fill.color, plugsvg::PackColor(0, 255, 0));
}

TEST(SvgParser, RefusesWhatItCannotDrawFaithfully) {
  // The entries cover roots without a usable size, features that are not drawn, malformed values
  // and broken markup. A path has to start with a move, so "L1 1" fails. In "A1 1 0 2 0 1 1" the 2
  // stands where a flag of 0 or 1 belongs. "1e999" exceeds the range of a double, and "&bogus;" is
  // not among the five entities XML predefines.
  const char* documents[] = {
      "",
      "not xml at all",
      "<html><svg width=\"1\" height=\"1\"/></html>",
      "<svg/>",
      "<svg width=\"0\" height=\"10\"/>",
      "<svg width=\"-5\" height=\"10\"/>",
      "<svg width=\"10\" height=\"10\"><text>hello</text></svg>",
      "<svg width=\"10\" height=\"10\"><image href=\"a.png\"/></svg>",
      "<svg width=\"10\" height=\"10\"><use href=\"#a\"/></svg>",
      "<svg width=\"10\" height=\"10\"><style>rect{fill:red}</style></svg>",
      "<svg width=\"10\" height=\"10\"><svg width=\"1\" height=\"1\"/></svg>",
      "<svg width=\"10\" height=\"10\"><rect width=\"1\" height=\"1\" filter=\"url(#f)\"/></svg>",
      "<svg width=\"10\" height=\"10\"><rect width=\"1\" height=\"1\" clip-path=\"url(#c)\"/></svg>",
      "<svg width=\"10\" height=\"10\"><path d=\"L1 1\"/></svg>",
      "<svg width=\"10\" height=\"10\"><path d=\"M1 1 L2\"/></svg>",
      "<svg width=\"10\" height=\"10\"><path d=\"M1 1 X2 2\"/></svg>",
      "<svg width=\"10\" height=\"10\"><path d=\"M0 0 A1 1 0 2 0 1 1\"/></svg>",
      "<svg width=\"10\" height=\"10\"><rect width=\"1x\" height=\"1\"/></svg>",
      "<svg width=\"10\" height=\"10\"><rect width=\"1\" height=\"1\" fill=\"#12\"/></svg>",
      "<svg width=\"10\" height=\"10\"><rect width=\"1\" height=\"1\" fill=\"notacolour\"/></svg>",
      "<svg width=\"10\" height=\"10\"><rect width=\"1\" height=\"1\" transform=\"spin(3)\"/></svg>",
      "<svg width=\"10\" height=\"10\"><g></svg>",
      "<svg width=\"10\" height=\"10\"></g></svg>",
      "<svg width=\"10\" height=\"10\"/><svg width=\"10\" height=\"10\"/>",
      "<svg width=\"10\" height=\"10\" id=\"&bogus;\"/>",
      "<!DOCTYPE svg [<!ENTITY a \"b\">]><svg width=\"10\" height=\"10\"/>",
      "<svg width=\"10\" height=\"10\" a=\"1\" a=\"2\"/>",
      "<svg width=\"10\" height=\"10\"",
      "<svg width=1 height=1/>",
      "<svg width=\"1e999\" height=\"10\"/>",
      "<svg width=\"10\" height=\"10\"><stop offset=\"0\"/></svg>",
  };
  for (const char* document : documents) {
    SCOPED_TRACE(document);
    const Image image = ParseText(document);
    EXPECT_TRUE(image.IsEmpty());
    // A refusal must not leave the shapes read before the error, so the list is checked as well as
    // the emptiness.
    EXPECT_TRUE(image.shapes.empty());
  }
  // The length of 10 is deliberate: the null pointer has to be noticed before the length is
  // believed.
  EXPECT_TRUE(plugsvg::Parse(nullptr, 10, "px", 96).IsEmpty());
}

TEST(SvgParser, DeepNestingIsRefusedNotRecursedInto) {
  // The groups balance, so the markup is well formed and the depth is the difficulty. A parser
  // calling itself once per level would need 10,000 stack frames.
  std::string body;
  for (int i = 0; i < 10000; ++i) body += "<g>";
  for (int i = 0; i < 10000; ++i) body += "</g>";
  EXPECT_TRUE(ParseText(Svg(body)).IsEmpty());
}

TEST(SvgParser, MutatedDocumentsNeverBreakTheParser) {
  const svg_test::FuzzSummary summary = svg_test::FuzzSeeds(50000, 0x5eed);
  // Zero inconsistent results would say little if nearly all documents ended the same way, so both
  // counts below must exceed 100.
  EXPECT_EQ(summary.inconsistent, 0);
  // The mutations reach both outcomes.
  EXPECT_GT(summary.accepted, 100);
  EXPECT_GT(summary.refused, 100);
}

}  // namespace
