// The editor at the highest display scales: above 4.17 the window is at scale 5, where the
// knobs' film strips are too tall to be copied at that scale. The editor still shows every
// control as it does at scale 1, and painting it again and again leaves memory where it was.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <ostream>
#include <string>

#if defined(__SANITIZE_ADDRESS__)
// The address sanitizer's count of what is allocated (its interface header is not always
// installed with the compiler).
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#elif defined(__GLIBC__)
#include <malloc.h>
#endif

#include "editor_support.h"

namespace editor_test {
namespace {

// The bytes the process holds from the allocator now; false where this cannot be read.
bool AllocatedBytes(size_t* bytes) {
#if defined(__SANITIZE_ADDRESS__)
  *bytes = __sanitizer_get_current_allocated_bytes();
  return true;
#elif defined(__GLIBC__)
  *bytes = mallinfo2().uordblks;
  return true;
#else
  (void)bytes;
  return false;
#endif
}

struct ScaleCase {
  const char* name;
  int dpi;
  double guiScale;
  float totalScale;
};

void PrintTo(const ScaleCase& c, std::ostream* out) { *out << c.name; }

const ScaleCase kCases[] = {
    {"dpi480", 480, 1.0, 5.f},       // the highest Windows setting
    {"dpi432", 432, 1.0, 5.f},       // 4.5, shown at 5
    {"gui2_dpi240", 240, 2.0, 6.f},  // a host's scale times the window's DPI
};

// Every control of the editor drawn again, then the loop until it is painted.
void PaintAll(EditorFixture& f) {
  f.Gfx()->SetAllControlsDirty();
  f.Pump();
}

// The mean difference per colour channel between the picture at scale 1 and the picture at
// the scale, averaged over each block of scale x scale pixels, inside the rectangle (editor
// units).
double MeanDifference(const platform_test::Pixels& one, const platform_test::Pixels& scaled, int scale,
                      const IRect& r) {
  double total = 0;
  long count = 0;
  for (int y = int(r.T); y < int(r.B); ++y) {
    for (int x = int(r.L); x < int(r.R); ++x) {
      const uint32_t a = one.argb[size_t(y) * size_t(one.width) + size_t(x)];
      for (int shift = 0; shift < 24; shift += 8) {
        double sum = 0;
        for (int dy = 0; dy < scale; ++dy) {
          for (int dx = 0; dx < scale; ++dx) {
            const size_t at = size_t(y * scale + dy) * size_t(scaled.width) + size_t(x * scale + dx);
            sum += double((scaled.argb[at] >> shift) & 0xFF);
          }
        }
        total += std::fabs(sum / (scale * scale) - double((a >> shift) & 0xFF));
        ++count;
      }
    }
  }
  return count ? total / double(count) : 0.0;
}

class EditorAtHighScale : public ::testing::TestWithParam<ScaleCase> {};

// The knobs, the clip LED and the corner handle are shown at the high scale as at scale 1
// (compared block by block with the picture at scale 1 at the same GUI scale).
TEST_P(EditorAtHighScale, ShowsEveryControlAsAtScaleOne) {
  const ScaleCase& c = GetParam();
  platform_test::Pixels reference;
  {
    EditorFixture one(96);
    EDITOR_TEST_REQUIRE_DPI(one);
    one.rig->Set(P::kGuiScale, 1.0);
    ASSERT_NE(one.Open(), nullptr);
    PaintAll(one);
    reference = one.Pixels();
    one.WritePng("scale_reference.png");
  }
  EditorFixture f(c.dpi);
  EDITOR_TEST_REQUIRE_DPI(f);
  f.rig->Set(P::kGuiScale, c.guiScale);
  ASSERT_NE(f.Open(), nullptr);
  PaintAll(f);
  ASSERT_FLOAT_EQ(f.Scale(), c.totalScale);
  const platform_test::Pixels pixels = f.Pixels();
  f.WritePng(std::string("scale_") + c.name + ".png");
  const int scale = int(c.totalScale);
  ASSERT_EQ(reference.width, 420);
  ASSERT_EQ(pixels.width, 420 * scale);
  ASSERT_EQ(pixels.height, 400 * scale);
  struct Area {
    const char* what;
    IRect r;
  };
  const Area areas[] = {
      {"Slope knob", IRect(83, 131, 339, 387)}, {"Mix knob", IRect(348, 219, 402, 273)},
      {"Gain knob", IRect(20, 219, 74, 273)},   {"clip LED", IRect(164, 100, 258, 128)},
      {"corner handle", IRect(404, 384, 420, 400)}, {"whole editor", IRect(0, 0, 420, 400)},
  };
  for (const Area& area : areas) {
    // Resampling differs at the edges of shapes only (below 2); a control not shown differs
    // by 8 to 23, the whole editor by about 5.
    EXPECT_LT(MeanDifference(reference, pixels, scale, area.r), 3.0) << area.what;
  }
}

// Painting the whole editor many times, with the knobs turned in between, allocates nothing
// that stays (the sanitizer build also reports any leak when the program ends).
TEST_P(EditorAtHighScale, PaintingAgainLeavesMemoryFlat) {
  const ScaleCase& c = GetParam();
  size_t before = 0;
  if (!AllocatedBytes(&before)) GTEST_SKIP() << "this system's allocator does not tell what it holds";
  EditorFixture f(c.dpi);
  EDITOR_TEST_REQUIRE_DPI(f);
  f.rig->Set(P::kGuiScale, c.guiScale);
  ASSERT_NE(f.Open(), nullptr);
  ASSERT_FLOAT_EQ(f.Scale(), c.totalScale);
  auto paint = [&f](int frames) {
    for (int i = 0; i < frames; ++i) {
      f.HostSet(P::kSlope, double(i % 11) * 10.0);
      f.HostSet(P::kMix, double(i % 5) * 25.0);
      f.Idle();
      PaintAll(f);
    }
  };
  // The first frames fill what stays for the editor's life (caches, the window's surface).
  paint(5);
  AllocatedBytes(&before);
  const int kFrames = 20;
  paint(kFrames);
  size_t after = 0;
  AllocatedBytes(&after);
  const double grownPerFrame = (double(after) - double(before)) / kFrames;
  // Before, each frame at scale 5 left a cairo pattern of 160 bytes behind for every bitmap
  // drawn after the knobs' (7 KB a frame here).
  EXPECT_LT(grownPerFrame, 100.0) << (after - before) << " bytes more after " << kFrames << " frames";
}

INSTANTIATE_TEST_SUITE_P(Scales, EditorAtHighScale, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<ScaleCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace editor_test
