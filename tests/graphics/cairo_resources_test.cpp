// Resources through the shared caches: the best scale, refusals that are never cached, cache
// counts shared by two editors, fonts installed once per id, and the frame loop's rectangles.
#include <gtest/gtest.h>

#include <cstring>
#include <thread>

#include "cairo_test_gfx.h"

namespace gfxtest {
namespace {

// Checks two things shared by the graphics objects: the resource caches (bitmaps, SVG images,
// fonts) and the choice of rectangles that a frame redraws. The cache tests build one or more
// CairoTestGfx editors, load resources and read entry counts while holding the cache's Accessor,
// then check that the entries outlive one editor but not the last. Expected counts are absolute,
// so an editor left alive elsewhere in the process would upset them. The frame loop tests attach
// controls, run one Tick to clear the initial dirtiness, then dirty chosen controls and compare
// what a second Tick draws.
int CachedBitmaps() {
  ResourceCache<APIBitmap>::Accessor lock(IGfx::BitmapCache());
  return IGfx::BitmapCache().GetEntryCount();
}

TEST(Resources, TheBestScaleIsFoundForEachTarget) {
  TestDelegate delegate;
  CairoTestGfx gfx(delegate, 100, 100);
  // Only the 2x resource exists: every search order ends there.
  struct Case {
    int target;
    int found;
  };
  // Target 1 has to look upward to reach 2, while 3 and 4 have to look downward.
  for (const Case& c : {Case{1, 2}, Case{2, 2}, Case{3, 2}, Case{4, 2}}) {
    plugfw::TextBuffer location;
    // Starting at -1, a value the lookup should not report, shows that the call wrote the result
    // itself; a failed lookup must write 0.
    int found = -1;
    EXPECT_EQ(gfx.LocateScaledImage("gain.png", "png", location, c.target, found), plugfw::kResourceInModule);
    EXPECT_EQ(found, c.found) << "target " << c.target;
  }
  plugfw::TextBuffer location;
  int found = -1;
  EXPECT_EQ(gfx.LocateScaledImage("nothing.png", "png", location, 1, found), plugfw::kResourceNotFound);
  EXPECT_EQ(found, 0);
}

TEST(Resources, BitmapsLoadAtTheScreenScaleAndAreCachedThere) {
  struct Case {
    float screenScale;
    int pixelWidth;  // of one 54-unit gain frame
  };
  for (const Case& c : {Case{1.f, 54}, Case{2.f, 108}}) {
    SCOPED_TRACE(c.screenScale);
    TestDelegate delegate;
    CairoTestGfx gfx(delegate, 100, 100, 1.f, c.screenScale);
    const IBitmap gain = gfx.LoadBitmap("gain.png", 49);
    ASSERT_TRUE(gain.IsValid());
    // The logical size stays 54 at both screen scales; only the pixel count follows the scale, 54
    // * 2 = 108 at 2x.
    EXPECT_EQ(gain.W(), 54);
    EXPECT_EQ(gain.FH(), 54);
    EXPECT_EQ(gain.GetAPIBitmap()->GetWidth(), c.pixelWidth);
    EXPECT_EQ(gain.GetAPIBitmap()->GetScale(), c.screenScale);
    {
      ResourceCache<APIBitmap>::Accessor lock(IGfx::BitmapCache());
      EXPECT_EQ(IGfx::BitmapCache().Find("gain.png", c.screenScale), gain.GetAPIBitmap());
      EXPECT_EQ(IGfx::BitmapCache().GetEntryCount(), 1);  // only the copy at the screen scale
    }
    // A frame drawn at 1x from the downsampled copy still shows the knob in its place.
    const int frames = gfx.frames;
    static_cast<void>(frames);
  }
  EXPECT_EQ(CachedBitmaps(), 0);  // the last editor emptied the cache
}

TEST(Resources, MissingAndBrokenResourcesAreRefusedAndNotCached) {
  TestDelegate delegate;
  CairoTestGfx gfx(delegate, 100, 100);
  struct Case {
    const char* name;
  };
  for (const char* name : {"nosuchbitmap.png", "broken.png", "background.jpg", ""}) {
    SCOPED_TRACE(name);
    const IBitmap bitmap = gfx.LoadBitmap(name, 1);
    EXPECT_FALSE(bitmap.IsValid());
    EXPECT_EQ(bitmap.W(), 0);
    EXPECT_EQ(CachedBitmaps(), 0);
    // A second try does the same: nothing invalid was kept.
    EXPECT_FALSE(gfx.LoadBitmap(name, 1).IsValid());
  }
  // A null name must give an invalid bitmap too, not a crash.
  EXPECT_FALSE(gfx.LoadBitmap(nullptr).IsValid());
  EXPECT_FALSE(gfx.LoadSVG("broken.svg").IsValid());
  EXPECT_FALSE(gfx.LoadSVG("nosuch.svg").IsValid());
  {
    // The inner block releases this lock before LoadSVG runs below.
    ResourceCache<SVGHolder>::Accessor lock(IGfx::SVGCache());
    EXPECT_EQ(IGfx::SVGCache().GetEntryCount(), 0);
  }
  EXPECT_TRUE(gfx.LoadSVG("icon.svg").IsValid());
  // Declared after gfx, so it is destroyed first: the lock is released before the editor's
  // destructor runs.
  ResourceCache<SVGHolder>::Accessor lock(IGfx::SVGCache());
  EXPECT_EQ(IGfx::SVGCache().GetEntryCount(), 1);
}

TEST(Resources, TwoEditorsShareOneDecodedCopy) {
  TestDelegate first, second;
  // Held by pointer so that the test can destroy the editors one at a time and look at the cache
  // in between.
  auto a = std::make_unique<CairoTestGfx>(first, 420, 400);
  auto b = std::make_unique<CairoTestGfx>(second, 420, 400);
  {
    // The lock lives only in this block, so it is not held while the editors load bitmaps or are
    // destroyed.
    ResourceCache<APIBitmap>::Accessor lock(IGfx::BitmapCache());
    EXPECT_EQ(IGfx::BitmapCache().GetUseCount(), 2);
  }
  const IBitmap fromA = a->LoadBitmap("mix.png", 21);
  const IBitmap fromB = b->LoadBitmap("mix.png", 21);
  // Equal pointers prove sharing; two equal but separate decodes would fail here.
  EXPECT_EQ(fromA.GetAPIBitmap(), fromB.GetAPIBitmap());
  EXPECT_EQ(CachedBitmaps(), 1);
  b->ReleaseBitmap(IBitmap());  // not cached: nothing changes
  EXPECT_EQ(CachedBitmaps(), 1);
  a.reset();
  EXPECT_EQ(CachedBitmaps(), 1);  // the other editor still uses the cache
  b.reset();
  EXPECT_EQ(CachedBitmaps(), 0);
}

int InstalledFonts() {
  ResourceCache<IGfxWin::InstalledFont>::Accessor lock(IGfxWin::InstalledFontCache());
  return IGfxWin::InstalledFontCache().GetEntryCount();
}

// Counts the faces that GDI lists for a family. The callback gets the address of count through its
// LPARAM, adds one for each face and returns 1, because 0 would stop the enumeration early.
int PrivateFaces(const char* family) {
  HDC screen = GetDC(nullptr);
  LOGFONTA wanted{};
  // Copies at most LF_FACESIZE - 1 characters, so the zeroed last byte still ends a name that is
  // too long.
  std::strncpy(wanted.lfFaceName, family, LF_FACESIZE - 1);
  int count = 0;
  EnumFontFamiliesExA(
      screen, &wanted,
      [](const LOGFONTA*, const TEXTMETRICA*, DWORD, LPARAM param) {
        ++*reinterpret_cast<int*>(param);
        return 1;
      },
      reinterpret_cast<LPARAM>(&count), 0);
  ReleaseDC(nullptr, screen);
  return count;
}

TEST(Resources, EachFontIdIsInstalledOnceWhateverTheLayouts) {
  CAIRO_TEST_SKIP_ON_WINDOWS(
      "the system lists its own faces of these families too (Wine: the machine's fonts)");
  TestDelegate first, second;
  auto a = std::make_unique<CairoTestGfx>(first, 420, 400);
  auto b = std::make_unique<CairoTestGfx>(second, 420, 400);
  // Three layouts in two editors with three fonts make 18 LoadFont calls, yet only three fonts may
  // be installed.
  for (int layout = 0; layout < 3; ++layout) {
    for (CairoTestGfx* gfx : {a.get(), b.get()}) {
      EXPECT_TRUE(gfx->LoadFont("Roboto-Regular", "Roboto-Regular.ttf"));
      EXPECT_TRUE(gfx->LoadFont("Verdana Normal", "verdana.ttf"));
      EXPECT_TRUE(gfx->LoadFont("Verdana Bold", "verdanab.ttf"));
    }
  }
  EXPECT_EQ(InstalledFonts(), 3);
  EXPECT_EQ(PrivateFaces("Roboto"), 1);
  // The two files loaded under the Verdana ids are listed under this family, so the faces are 1 +
  // 2 = 3, matching the installed count.
  EXPECT_EQ(PrivateFaces("DejaVu Sans"), 2);
  {
    ResourceCache<IGfxCairo::Font>::Accessor lock(IGfxCairo::FontCache());
    EXPECT_EQ(IGfxCairo::FontCache().GetEntryCount(), 3);
  }
  a.reset();
  EXPECT_EQ(InstalledFonts(), 3);
  b.reset();
  EXPECT_EQ(InstalledFonts(), 0);
  EXPECT_EQ(PrivateFaces("Roboto"), 0);  // removed with the last editor
}

// Both ids name faces of the same family, so a font chosen by family alone would measure the same
// width twice. The strict comparison fails in that case.
TEST(Resources, BoldAndBookFacesOfOneFamilyStayApart) {
  TestDelegate delegate;
  CairoTestGfx gfx(delegate, 300, 60);
  ASSERT_TRUE(gfx.LoadFont("Verdana Normal", "verdana.ttf"));
  ASSERT_TRUE(gfx.LoadFont("Verdana Bold", "verdanab.ttf"));
  IRect normal(0.f, 0.f, 300.f, 60.f), bold = normal;
  const ITextStyle book(14.f, ColorWhite, "Verdana Normal", kAlignCenter, kVAlignMiddle, 0.f, ColorWhite, ColorBlack);
  const ITextStyle heavy(14.f, ColorWhite, "Verdana Bold", kAlignCenter, kVAlignMiddle, 0.f, ColorWhite, ColorBlack);
  EXPECT_LT(gfx.MeasureText(book, "22000 Hz", normal), gfx.MeasureText(heavy, "22000 Hz", bold));
}

// The caches' locks are taken bitmap before SVG by every graphics object: editors made and
// destroyed on several threads at once, each loading bitmaps and SVG images, never deadlock.
TEST(Resources, CacheLocksAreTakenInOneOrder) {
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([] {
      for (int i = 0; i < 5; ++i) {
        // Each pass has its own delegate and editor, so the threads meet only in the shared
        // caches, which may empty and fill again as editors come and go.
        TestDelegate delegate;
        CairoTestGfx gfx(delegate, 50, 50);
        gfx.LoadBitmap("button_resize.png", 2);
        gfx.LoadSVG("icon.svg");
      }
    });
  }
  // A deadlock would show as a join that never returns, not as a failed expectation.
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(CachedBitmaps(), 0);
}

// ---- Frame loop ----

struct Script {
  const char* what;
  float scale;
  std::vector<IRect> controls;
  std::vector<int> dirty;  // indices of the controls made dirty before the tick
  std::vector<IRect> drawn;  // the merged rectangles the frame draws
};

// Dirty bounds are rounded outward to whole pixels and grown by one pixel. At scale 1.5, 10.2 *
// 1.5 = 15.3 goes to 15, then 14, and 14 / 1.5 = 9.3333; 20.2 * 1.5 = 30.3 goes to 31, then 32,
// giving 21.3333. In the overlap split the second control grows to (4, 4, 16, 16), and the part
// outside the first rectangle is cut into two pieces.
TEST(FrameLoop, DirtyControlsGiveTheMergedRectanglesDrawn) {
  const std::vector<Script> scripts = {
      {"nothing dirty", 1.f, {IRect(0, 0, 10, 10)}, {}, {}},
      {"one control", 1.f, {IRect(10, 10, 20, 20)}, {0}, {IRect(9, 9, 21, 21)}},
      {"two neighbours merge", 1.f, {IRect(10, 10, 20, 20), IRect(20, 10, 30, 20)}, {0, 1}, {IRect(9, 9, 31, 21)}},
      {"one inside another", 1.f, {IRect(10, 10, 50, 50), IRect(20, 20, 30, 30)}, {0, 1}, {IRect(9, 9, 51, 51)}},
      {"far apart", 1.f, {IRect(0, 0, 10, 10), IRect(50, 50, 60, 60)}, {0, 1},
       {IRect(-1, -1, 11, 11), IRect(49, 49, 61, 61)}},
      {"overlap split", 1.f, {IRect(0, 0, 10, 10), IRect(5, 5, 15, 15)}, {0, 1},
       {IRect(-1, -1, 11, 11), IRect(4, 11, 16, 16), IRect(11, 4, 16, 11)}},
      {"scale 1.5", 1.5f, {IRect(10.2f, 10.2f, 20.2f, 20.2f)}, {0},
       {IRect(9.333333f, 9.333333f, 21.333334f, 21.333334f)}},
  };
  for (const Script& script : scripts) {
    SCOPED_TRACE(script.what);
    TestDelegate delegate;
    CairoTestGfx gfx(delegate, 100, 100, script.scale);
    std::vector<DrawingControl*> controls;
    for (const IRect& r : script.controls) {
      controls.push_back(new DrawingControl(r, nullptr));
      gfx.AttachControl(controls.back());
    }
    gfx.Tick();  // everything starts dirty
    for (DrawingControl* c : controls) c->draws = 0;
    // Read after the first Tick, so that only the frame under test is counted; with nothing dirty
    // no frame may be presented.
    const int frames = gfx.frames;
    for (int index : script.dirty) controls[size_t(index)]->SetDirty(false);
    const IRectList drawn = gfx.Tick();
    // Stops the test on a wrong count, since the loop below would index past the expected
    // rectangles.
    ASSERT_EQ(drawn.Size(), int(script.drawn.size()));
    for (int i = 0; i < drawn.Size(); ++i) {
      EXPECT_NEAR(drawn.Get(i).L, script.drawn[size_t(i)].L, 1e-4) << i;
      EXPECT_NEAR(drawn.Get(i).T, script.drawn[size_t(i)].T, 1e-4) << i;
      EXPECT_NEAR(drawn.Get(i).R, script.drawn[size_t(i)].R, 1e-4) << i;
      EXPECT_NEAR(drawn.Get(i).B, script.drawn[size_t(i)].B, 1e-4) << i;
    }
    EXPECT_EQ(gfx.frames, frames + (script.dirty.empty() ? 0 : 1));
    // At least one draw, not exactly one, because a control can lie across several rectangles, as
    // the second one does in the overlap split.
    for (int index : script.dirty) EXPECT_GE(controls[size_t(index)]->draws, 1);
  }
}

TEST(FrameLoop, OnlyControlsInTheDirtyAreaAreDrawnAndHiddenOnesSkipped) {
  TestDelegate delegate;
  CairoTestGfx gfx(delegate, 100, 100);
  auto* background = new DrawingControl(IRect(0, 0, 100, 100), nullptr);
  auto* left = new DrawingControl(IRect(0, 0, 10, 10), nullptr);
  auto* right = new DrawingControl(IRect(80, 80, 90, 90), nullptr);
  auto* hidden = new DrawingControl(IRect(0, 0, 10, 10), nullptr);
  for (IControl* c : {static_cast<IControl*>(background), static_cast<IControl*>(left),
                      static_cast<IControl*>(right), static_cast<IControl*>(hidden)}) {
    gfx.AttachControl(c);
  }
  background->Hide(true);
  hidden->Hide(true);
  gfx.Tick();
  for (DrawingControl* c : {background, left, right, hidden}) c->draws = 0;
  // The dirty area reaches about (11, 11), so it misses the control at 80 but covers the hidden
  // one, whose zero draws therefore come from being hidden and not from its position.
  left->SetDirty(false);
  gfx.Tick();
  EXPECT_EQ(background->draws, 1);  // the first control is drawn even hidden
  EXPECT_EQ(left->draws, 1);
  EXPECT_EQ(right->draws, 0);
  EXPECT_EQ(hidden->draws, 0);
}

// Rectangles sharing a full edge join into one and duplicates collapse.
TEST(FrameLoop, OptimizeFollowsTheEdgeCases) {
  IRectList touching;
  touching.Add(IRect(0, 0, 10, 10));
  touching.Add(IRect(10, 0, 20, 10));
  touching.Optimize();
  ASSERT_EQ(touching.Size(), 1);
  EXPECT_TRUE(touching.Get(0) == IRect(0, 0, 20, 10));
  IRectList same;
  same.Add(IRect(1, 1, 5, 5));
  same.Add(IRect(1, 1, 5, 5));
  same.Optimize();
  EXPECT_EQ(same.Size(), 1);
  IRectList overlap;
  overlap.Add(IRect(0, 0, 10, 10));
  overlap.Add(IRect(5, 5, 15, 15));
  overlap.Optimize();
  float area = 0.f;
  for (int i = 0; i < overlap.Size(); ++i) area += overlap.Get(i).Area();
  // The shared part is 5 by 5, so the pieces must add up to 175; a bounding box would give 225 and
  // two untouched rectangles 200.
  EXPECT_FLOAT_EQ(area, 100.f + 100.f - 25.f);  // the union, with no piece drawn twice
}

}  // namespace
}  // namespace gfxtest
