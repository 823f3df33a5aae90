// The editor's bitmaps: sizes, reproducible drawing, and frames a user can tell apart.
#include <cairo.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

// Checks the PNG strips in the artwork folder against a table of expected names, frame counts and
// frame sizes. One group of tests works on raw bytes, comparing header sizes and the output of two
// generator runs with the committed files. The other loads a strip through cairo and samples
// single pixels by frame and unit position, then judges them by brightness and colourfulness.
// Frames are stacked top to bottom, and the files hold two pixels per unit, so the table's sizes
// are doubled wherever pixels are counted.
struct StripInfo {
  const char* base;
  int frames;
  int frameWidth;  // units
  int frameHeight;
};

// Frame sizes are for one frame, not the strip: "mix" has 21 frames of 54 x 54 units, so its file
// must be 108 pixels wide and 54 * 21 * 2 = 2268 high.
const StripInfo kStrips[] = {
    {"background", 1, 420, 400},        {"led_active", 2, 48, 48},
    {"clip_protection", 2, 64, 32},     {"auto_gain", 2, 64, 32},
    {"led_limit", 2, 48, 48},           {"DA_button", 3, 24, 24},
    {"selector_filtermode", 5, 64, 32}, {"selector_chanmode", 5, 64, 32},
    {"simple_parameter", 1, 64, 32},    {"balance_gain", 31, 256, 256},
    {"mix", 21, 54, 54},                {"gain", 49, 54, 54},
    {"led_clip", 11, 94, 28},           {"button_resize", 2, 16, 16},
    {"pluginmenu", 2, 23, 23},          {"iconupdateavailable", 2, 12, 24},
};

std::string CommittedPath(const std::string& base) { return std::string(ARTWORK_DIR) + "/" + base + "@2x.png"; }

// A file that cannot be opened gives an empty string, not an error, so callers must check for
// emptiness or size before trusting a comparison.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The caller must make sure that at + 3 is inside the string. The cast to uint8_t keeps a negative
// char from sign-extending over the higher bytes.
unsigned BigEndian32(const std::string& bytes, size_t at) {
  return (unsigned(uint8_t(bytes[at])) << 24) | (unsigned(uint8_t(bytes[at + 1])) << 16) |
         (unsigned(uint8_t(bytes[at + 2])) << 8) | unsigned(uint8_t(bytes[at + 3]));
}

class TempFolder {
 public:
  TempFolder() {
    // mkdtemp writes the unique name over the X's, so the pattern has to be a writable array and
    // not a pointer to a literal.
    char pattern[] = "/tmp/ombrel_artwork_XXXXXX";
    path_ = mkdtemp(pattern);
  }
  ~TempFolder() { std::system(("rm -rf '" + path_ + "'").c_str()); }
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
};

int RunGenerator(const std::string& folder) {
  // The font list stays outside the quotes so that the shell can split it into separate arguments.
  const std::string command = std::string("'") + GENERATOR + "' '" + folder + "' " + GENERATOR_FONTS;
  return std::system(command.c_str());
}

using SurfacePtr = std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)>;

SurfacePtr LoadStrip(const std::string& base) {
  return SurfacePtr(cairo_image_surface_create_from_png(CommittedPath(base).c_str()), cairo_surface_destroy);
}

struct Pixel {
  double r, g, b, a;  // straight (not premultiplied), 0..1
  // The weights are applied to the stored channel values directly, with no gamma conversion, so
  // the tests' thresholds are on that scale.
  double Luminance() const { return 0.2126 * r + 0.7152 * g + 0.0722 * b; }
  // Zero for any grey, black or white; it grows as the channels move apart, which tells a coloured
  // lamp from an unlit one.
  double Chroma() const { return std::fmax(r, std::fmax(g, b)) - std::fmin(r, std::fmin(g, b)); }
};

// The pixel at (x, y) in units of frame `frame` (from 1) of a strip at double scale.
Pixel At(cairo_surface_t* surface, const StripInfo& strip, int frame, double x, double y) {
  const int px = int(x * 2);
  // Skips the frames above: in "mix", y = 27 of frame 3 is row 54 + 2 * 108 = 270.
  const int py = int(y * 2) + (frame - 1) * strip.frameHeight * 2;
  const unsigned char* row = cairo_image_surface_get_data(surface) + py * cairo_image_surface_get_stride(surface);
  uint32_t argb;
  std::memcpy(&argb, row + px * 4, 4);
  const double a = ((argb >> 24) & 0xFF) / 255.0;
  // A fully transparent pixel has no colour to recover, and going on would divide by zero.
  if (a == 0) return {0, 0, 0, 0};
  // Cairo stores colours multiplied by alpha; dividing by it makes a half-transparent white read
  // as white, not as grey.
  return {((argb >> 16) & 0xFF) / 255.0 / a, ((argb >> 8) & 0xFF) / 255.0 / a, (argb & 0xFF) / 255.0 / a, a};
}

const StripInfo& Strip(const char* base) {
  for (const StripInfo& strip : kStrips) {
    if (std::string(strip.base) == base) return strip;
  }
  // An unknown name is a mistake in the test itself, so it stops the whole run.
  std::abort();
}

TEST(Artwork, CommittedStripsHaveTheSizesOfTheLayout) {
  for (const StripInfo& strip : kStrips) {
    SCOPED_TRACE(strip.base);
    const std::string bytes = ReadFile(CommittedPath(strip.base));
    // The width and height occupy bytes 16 to 23 of a PNG, so this must stop the test before the
    // reads below can run past the end.
    ASSERT_GT(bytes.size(), 24u);
    ASSERT_EQ(bytes.compare(12, 4, "IHDR"), 0);
    EXPECT_EQ(BigEndian32(bytes, 16), unsigned(strip.frameWidth * 2));
    EXPECT_EQ(BigEndian32(bytes, 20), unsigned(strip.frameHeight * strip.frames * 2));
  }
}

TEST(Artwork, TwoRunsWriteTheCommittedBytes) {
  TempFolder first, second;
  ASSERT_EQ(RunGenerator(first.Path()), 0);
  ASSERT_EQ(RunGenerator(second.Path()), 0);
  for (const StripInfo& strip : kStrips) {
    SCOPED_TRACE(strip.base);
    const std::string name = std::string("/") + strip.base + "@2x.png";
    const std::string fresh = ReadFile(first.Path() + name);
    // Without this, a file missing from both folders would compare equal as two empty strings.
    ASSERT_FALSE(fresh.empty());
    EXPECT_TRUE(fresh == ReadFile(second.Path() + name));
    EXPECT_TRUE(fresh == ReadFile(CommittedPath(strip.base))) << "run the artwork target and commit";
  }
}

TEST(Artwork, GeneratorRefusesMissingFonts) {
  TempFolder folder;
  const std::string command = std::string("'") + GENERATOR + "' '" + folder.Path() +
                              "' /nonexistent.ttf /nonexistent.ttf /nonexistent.ttf 2>/dev/null";
  EXPECT_NE(std::system(command.c_str()), 0);
}

// The pointer is the bright ink between the pointer radii: its mean direction is the knob angle.
double MeasuredPointerAngle(cairo_surface_t* surface, const StripInfo& strip, int frame, double centre,
                            double inner, double outer) {
  double sumX = 0, sumY = 0;
  for (double y = centre - outer; y <= centre + outer; y += 0.5) {
    for (double x = centre - outer; x <= centre + outer; x += 0.5) {
      // Samples lie half a unit apart, one per pixel; the extra 0.25 moves the offset from the
      // pixel's corner to its middle, so the sum is not biased to one side.
      const double dx = x + 0.25 - centre, dy = y + 0.25 - centre;
      const double radius = std::hypot(dx, dy);
      if (radius < inner || radius > outer) continue;
      const Pixel p = At(surface, strip, frame, x, y);
      if (p.Luminance() < 0.6 || p.Chroma() > 0.1) continue;
      sumX += dx;
      sumY += dy;
    }
  }
  // Zero is straight up and angles grow clockwise, since y runs downwards: ink to the right gives
  // 90. With no ink found the result is 180, outside the knobs' range of -135 to 135.
  return std::atan2(sumX, -sumY) * 180.0 / M_PI;
}

TEST(Artwork, KnobPointersPointAtTheFrameAngle) {
  struct Knob {
    const char* base;
    double centre, inner, outer;
  };
  for (const Knob& knob : {Knob{"balance_gain", 128, 30, 62}, Knob{"mix", 27, 7, 14}, Knob{"gain", 27, 7, 14}}) {
    SCOPED_TRACE(knob.base);
    const StripInfo& strip = Strip(knob.base);
    SurfacePtr surface = LoadStrip(knob.base);
    // For "mix" this is 270 / 20 = 13.5 degrees, so frame 11 points straight up. The tolerance of
    // a third, 4.5 degrees, rejects a frame drawn at its neighbour's angle.
    const double step = 270.0 / (strip.frames - 1);
    for (int frame = 1; frame <= strip.frames; ++frame) {
      const double expected = -135.0 + step * (frame - 1);
      EXPECT_NEAR(MeasuredPointerAngle(surface.get(), strip, frame, knob.centre, knob.inner, knob.outer), expected,
                  step / 3)
          << "frame " << frame;
    }
  }
}

TEST(Artwork, LedLampsAreLitInTheirOnFrames) {
  struct Led {
    const char* base;
    int litFrame;
  };
  for (const Led& led : {Led{"led_active", 1}, Led{"led_limit", 2}}) {
    SCOPED_TRACE(led.base);
    SurfacePtr surface = LoadStrip(led.base);
    const StripInfo& strip = Strip(led.base);
    const Pixel lit = At(surface.get(), strip, led.litFrame, 26, 26);
    // 3 - litFrame picks the other frame of a two-frame strip: 1 gives 2 and 2 gives 1.
    const Pixel dark = At(surface.get(), strip, 3 - led.litFrame, 26, 26);
    EXPECT_GT(lit.Luminance(), dark.Luminance() + 0.3);
    EXPECT_GT(lit.Chroma(), 0.3);
    EXPECT_LT(dark.Chroma(), 0.1);
  }
}

TEST(Artwork, ClipLedLightsOneSegmentPerFrame) {
  const StripInfo& strip = Strip("led_clip");
  SurfacePtr surface = LoadStrip("led_clip");
  // Ten segments with nine gaps of 2 units between them: (88 - 6 - 18) / 10 = 6.4. The first is
  // sampled at x = 9.2 and the last at 84.8.
  const double segmentWidth = (88.0 - 6.0 - 9 * 2.0) / 10;
  for (int frame = 1; frame <= strip.frames; ++frame) {
    int lit = 0;
    for (int segment = 0; segment < 10; ++segment) {
      const double x = 6 + segment * (segmentWidth + 2) + segmentWidth / 2;
      if (At(surface.get(), strip, frame, x, 16).Chroma() > 0.3) ++lit;
    }
    // Frame 1 has no segment lit and frame 11 has all ten.
    EXPECT_EQ(lit, frame - 1) << "frame " << frame;
  }
}

// At 1x (a 2 x 2 box filter), every frame differs visibly from its neighbour.
double LargestOneXDifference(cairo_surface_t* surface, const StripInfo& strip, int frameA, int frameB) {
  double largest = 0;
  for (int y = 0; y < strip.frameHeight; ++y) {
    for (int x = 0; x < strip.frameWidth; ++x) {
      double sum = 0;
      for (double dy : {0.0, 0.5}) {
        for (double dx : {0.0, 0.5}) {
          const Pixel a = At(surface, strip, frameA, x + dx, y + dy);
          const Pixel b = At(surface, strip, frameB, x + dx, y + dy);
          // Weighting by alpha counts transparent pixels as black. The differences keep their sign
          // until the four samples are averaged, so changes that cancel within one 1x pixel do not
          // count.
          sum += a.Luminance() * a.a - b.Luminance() * b.a + (a.Chroma() * a.a - b.Chroma() * b.a);
        }
      }
      largest = std::fmax(largest, std::fabs(sum / 4));
    }
  }
  return largest;
}

TEST(Artwork, AdjacentFramesDifferAtOneX) {
  for (const StripInfo& strip : kStrips) {
    if (strip.frames < 2) continue;
    SCOPED_TRACE(strip.base);
    SurfacePtr surface = LoadStrip(strip.base);
    for (int frame = 2; frame <= strip.frames; ++frame) {
      EXPECT_GT(LargestOneXDifference(surface.get(), strip, frame - 1, frame), 0.15) << "frame " << frame;
    }
  }
}

TEST(Artwork, FramesKeepTheirOuterUnitFreeOrAlike) {
  for (const StripInfo& strip : kStrips) {
    if (strip.frames < 2) continue;
    SCOPED_TRACE(strip.base);
    SurfacePtr surface = LoadStrip(strip.base);
    for (int frame = 2; frame <= strip.frames; ++frame) {
      for (double x = 0; x < strip.frameWidth; x += 0.5) {
        // The two pixel rows at the top and the two at the bottom, one unit each, are where a
        // frame touches its neighbours in the strip.
        for (double y : {0.0, 0.5, strip.frameHeight - 1.0, strip.frameHeight - 0.5}) {
          const Pixel a = At(surface.get(), strip, 1, x, y);
          const Pixel b = At(surface.get(), strip, frame, x, y);
          // A transparent pixel passes whatever frame 1 has there. Exact comparison of doubles
          // works because equal stored bytes go through the same divisions.
          ASSERT_TRUE(b.a == 0 || (a.a == b.a && a.r == b.r && a.g == b.g && a.b == b.b))
              << "frame " << frame << " at " << x << "," << y;
        }
      }
    }
  }
}

}  // namespace
