// The editor at the highest display scales: above 4.17 the window is at scale 5, where the
// knobs' film strips are too tall to be copied at that scale. The editor still shows every
// control as it does at scale 1, and painting it again and again leaves memory where it was.
// At the largest size a text entry's blinking cursor repaints the entry alone, when it shows
// or hides.
#include <gtest/gtest.h>

#include <algorithm>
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
#include "graphics/IGfxWin.h"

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

// The window pixels of an editor rectangle, with edges moved outwards to whole pixels.
RECT WindowPixels(const IRect& r, float s) {
  return RECT{LONG(std::floor(r.L * s)), LONG(std::floor(r.T * s)), LONG(std::ceil(r.R * s)), LONG(std::ceil(r.B * s))};
}

// A digest of what the window shows in the rectangle.
uint64_t Digest(const platform_test::Pixels& pixels, const RECT& r) {
  uint64_t digest = 1469598103934665603ull;
  for (LONG y = std::max<LONG>(r.top, 0); y < std::min<LONG>(r.bottom, pixels.height); ++y) {
    for (LONG x = std::max<LONG>(r.left, 0); x < std::min<LONG>(r.right, pixels.width); ++x) {
      digest = (digest ^ pixels.argb[size_t(y) * size_t(pixels.width) + size_t(x)]) * 1099511628211ull;
    }
  }
  return digest;
}

// At host scale 3 and GUI Scale 2.5 (3150 x 3000 pixels), a text entry in the frequency field
// costs what it shows: its cursor blinks (shows for half of each second), each show and hide
// repaints the entry alone and copies only the entry's pixels into the window, and nothing is
// drawn in between; once the entry is closed the editor draws nothing more.
TEST(EditorLargest, ATextEntrysBlinkRepaintsOnlyTheEntryWhenTheCursorShowsOrHides) {
  PLATFORM_TEST_REQUIRE_STANDIN("count of pixels blitted into a window");
  EditorFixture f(288);
  EDITOR_TEST_REQUIRE_DPI(f);
  f.rig->Set(P::kGuiScale, 2.5);
  ASSERT_NE(f.Open(), nullptr);
  ASSERT_FLOAT_EQ(f.Scale(), 7.5f);
  ASSERT_EQ(f.Pixels().width, 3150);
  f.Click(114, 73);
  f.Click(114, 73);
  ASSERT_EQ(f.Gfx()->GetControlInTextEntry(), f.Gfx()->GetControl(15));
  f.Type("1234");
  f.Pump(100);
  auto* gfx = static_cast<plugfw::gfx::IGfxWin*>(f.Gfx());
  int drawn = 0;
  gfx->SetTickHook([&drawn](int32_t, bool didDraw) { drawn += didDraw ? 1 : 0; });
  const RECT entry = WindowPixels(f.Gfx()->GetTextEntryControl()->GetRECT().GetPadded(0.75f), f.Scale());
  const uint64_t entryPixels = uint64_t(entry.right - entry.left) * uint64_t(entry.bottom - entry.top);
  const uint64_t blittedBefore = platform_test::PixelsBlitted(f.Editor());
  // Two seconds in steps of 100 ms: the entry's picture changes at each show and hide.
  int changes = 0;
  uint64_t shown = Digest(f.Pixels(), entry);
  for (int step = 0; step < 20; ++step) {
    f.Pump(100);
    const uint64_t now = Digest(f.Pixels(), entry);
    changes += now != shown ? 1 : 0;
    shown = now;
  }
  const uint64_t blitted = platform_test::PixelsBlitted(f.Editor()) - blittedBefore;
  EXPECT_GE(changes, 3) << "the cursor blinks";
  EXPECT_GE(drawn, changes);
  EXPECT_LE(drawn, 5) << "frames drawn in two seconds of blinking";
  EXPECT_LE(blitted, uint64_t(drawn) * entryPixels) << "pixels copied for " << drawn << " frames";
  f.WritePng("largest_text_entry.png");

  f.Key(VK_RETURN);
  f.Idle();
  EXPECT_EQ(f.Gfx()->GetControlInTextEntry(), nullptr);
  EXPECT_NEAR(f.Effect().GetParam(P::kCenterFrequency)->Value(), 1234.0, 1e-9);
  f.Pump(1000);  // the blink's last cycle ends
  drawn = 0;
  f.Pump(1000);
  EXPECT_EQ(drawn, 0) << "frames drawn in a second after the entry closed";
  gfx->SetTickHook(nullptr);
}

}  // namespace
}  // namespace editor_test
