/*
 * Feeds damaged copies of a few built-in SVG documents to the parser and counts what comes back.
 * FuzzSeeds picks the documents in turn, Mutate alters a copy, plugsvg::Parse reads it and
 * IsConsistent judges the image. One random generator is created for each run and passed through
 * all its mutations, so within one build the same count and seed replay the same texts. Adding,
 * removing or reordering a random draw changes every text after it.
 */
#pragma once
// Seeds and checks shared by the deterministic SVG mutation test and the libFuzzer target.
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "graphics/svg/SvgImage.h"

namespace svg_test {

// The list is built on the first call and then shared, so callers must copy a document before
// changing it. Its order matters too, since FuzzSeeds picks documents by index.
inline const std::vector<std::string>& SeedDocuments() {
  static const std::vector<std::string> seeds = {
      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"24\" height=\"24\" viewBox=\"0 0 24 24\">"
      "<path d=\"M12 2a10 10 0 1 0 0 20a10 10 0 1 0 0-20zm0 4l4 6h-3v6h-2v-6H8z\" fill=\"#2EC4B6\"/></svg>",
      "<svg width=\"100\" height=\"50\"><defs><linearGradient id=\"g\" x1=\"0\" y1=\"0\" x2=\"1\" y2=\"1\">"
      "<stop offset=\"0\" stop-color=\"#000\"/><stop offset=\"1\" stop-color=\"rgb(255,0,0)\"/></linearGradient>"
      "<radialGradient id=\"r\" href=\"#g\" cx=\"50%\" r=\"0.3\"/></defs>"
      "<rect x=\"5\" y=\"5\" width=\"90\" height=\"40\" rx=\"4\" fill=\"url(#g)\" stroke=\"url(#r)\"/></svg>",
      "<svg width=\"10mm\" height=\"5mm\"><g transform=\"translate(1,2) rotate(30 5 5) skewX(10)\" opacity=\".5\">"
      "<polyline points=\"0,0 1,1 2,0 3,1\" style=\"fill:none;stroke:blue;stroke-width:0.5;"
      "stroke-dasharray:1,0.5;stroke-linecap:round\"/><polygon points=\"1 1 4 1 2 3\"/>"
      "<ellipse cx=\"5\" cy=\"2\" rx=\"3\" ry=\"1\"/><line x1=\"0\" y1=\"0\" x2=\"9\" y2=\"4\" stroke=\"red\"/>"
      "</g></svg>",
      "<?xml version=\"1.0\"?><!-- c --><svg viewBox=\"0 0 32 32\"><title>x</title>"
      "<path d=\"M4 4 C8 0 24 0 28 4 S32 28 16 28 Q4 28 4 16 T8 8 A4 6 30 1 1 12 12 Z\" fill-rule=\"evenodd\"/></svg>",
  };
  return seeds;
}

// A parsed image is consistent when it is empty, or sized with finite coordinates and every
// path a start point plus whole cubics.
inline bool IsConsistent(const plugsvg::Image& image) {
  // An empty image has nothing to draw, so a shape left in one is an inconsistency; its size is
  // not looked at.
  if (image.IsEmpty()) return image.shapes.empty();
  if (!std::isfinite(image.width) || !std::isfinite(image.height)) return false;
  for (const plugsvg::Shape& shape : image.shapes) {
    if (shape.paths.empty() || shape.strokeDashCount < 0 || shape.strokeDashCount > plugsvg::kMaxDashes) return false;
    for (const plugsvg::Path& path : shape.paths) {
      // The coordinates are flat x, y pairs, so an odd number of floats leaves half a point. One
      // cubic adds three points to the start: 4 or 7 points pass, while 6 fail because 5 % 3 is 2.
      if (path.points.size() % 2 != 0 || path.PointCount() < 4 || (path.PointCount() - 1) % 3 != 0) return false;
      for (float v : path.points) {
        if (!std::isfinite(v)) return false;
      }
    }
    for (const plugsvg::Paint* paint : {&shape.fill, &shape.stroke}) {
      const bool gradient =
          paint->type == plugsvg::PaintType::kLinearGradient || paint->type == plugsvg::PaintType::kRadialGradient;
      // The null check comes first so that stops is only read from a gradient that exists. Other
      // paint types need no gradient.
      if (gradient && (!paint->gradient || paint->gradient->stops.size() < 2)) return false;
    }
  }
  return true;
}

// Takes the text by value, so the shared seed stays intact. The result can be empty.
inline std::string Mutate(std::string text, std::mt19937& random) {
  static const char* const kTokens[] = {"<", ">", "/>", "\"", "=", "&", ";", "#", "%", "e", "-", ".", "1e308",
                                        " ", "M", "z", "A", "url(#g)", "<g>", "</g>", "<!--", "]]>", "\xff"};
  const int edits = 1 + int(random() % 4);
  // The empty check also protects the modulo below, which would divide by zero once an erase or a
  // cut has removed everything.
  for (int i = 0; i < edits && !text.empty(); ++i) {
    const size_t at = random() % text.size();
    switch (random() % 5) {
      case 0: text[at] = char(random() % 256); break;
      // Erase stops at the end of the text: 8 bytes asked for at the last position remove just
      // one.
      case 1: text.erase(at, 1 + random() % 8); break;
      case 2: text.insert(at, kTokens[random() % (sizeof(kTokens) / sizeof(kTokens[0]))]); break;
      // substr makes its own copy before the insert, so the text can be inserted into itself.
      case 3: text.insert(at, text.substr(random() % text.size(), 1 + random() % 16)); break;
      default: text.resize(at); break;
    }
  }
  return text;
}

struct FuzzSummary {
  int accepted = 0;
  int refused = 0;
  int inconsistent = 0;
};

// The accepted and refused counts add up to the number of mutations; inconsistent is counted
// beside them and can overlap either.
inline FuzzSummary FuzzSeeds(int mutations, uint32_t seed) {
  std::mt19937 random(seed);
  FuzzSummary summary;
  const std::vector<std::string>& seeds = SeedDocuments();
  for (int i = 0; i < mutations; ++i) {
    const std::string text = Mutate(seeds[size_t(i) % seeds.size()], random);
    // The length is passed along because a mutated byte can be zero, which would end a C string
    // early. With four seeds and two alternating units, the first and third documents are read
    // with "mm", the second and fourth with "px".
    const plugsvg::Image image = plugsvg::Parse(text.data(), text.size(), i % 2 ? "px" : "mm", 96);
    if (!IsConsistent(image)) ++summary.inconsistent;
    if (image.IsEmpty()) {
      ++summary.refused;
    } else {
      ++summary.accepted;
    }
  }
  return summary;
}

}  // namespace svg_test
