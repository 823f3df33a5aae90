// Drawing operations built on the back end's primitives, checked on the calls they make:
// bitmap text (the frame each character shows and where it goes), grids and rounded
// rectangles.
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "recording_gfx.h"

namespace gfxtest {
namespace {

using Calls = std::vector<std::string>;

// Expected calls are compared as text with what the recording graphics logged, so this format has
// to stay identical to the one used there. %g writes whole numbers without decimals.
std::string Bitmap(float l, float t, float r, float b, int srcX, int srcY) {
  return Fmt("bitmap %g,%g,%g,%g from %d,%d", l, t, r, b, srcX, srcY);
}

// A bitmap font of 6 x 12 characters, its frames stacked (or side by side).
IBitmap Font(int frames, bool horizontal = false) {
  // The size given is that of the whole strip: 96 frames make 576 x 12 side by side or 6 x 1152
  // stacked. There is no pixel data, as the tests look at coordinates alone.
  return horizontal ? IBitmap(nullptr, 6 * frames, 12, frames, true, "font")
                    : IBitmap(nullptr, 6, 12 * frames, frames, false, "font");
}

// ---- Bitmap text ----

TEST(BitmapText, EachCharacterShowsItsFrame) {
  // The frame is the character code less 31, for codes 32 to 127: 'A' is 65 and shows frame 34.
  // Codes outside that range show frame 1, and a frame past the end of the font becomes the last
  // one, as 'z' does with 40 frames.
  struct Case {
    const char* what;
    unsigned char byte;
    int frames;
    int frame;  // 1-based
  };
  const Case cases[] = {
      {"space is the first frame", ' ', 96, 1},
      {"'!' the second", '!', 96, 2},
      {"'A'", 'A', 96, 34},
      {"'~'", '~', 96, 95},
      {"DEL, the last of 96", 127, 96, 96},
      {"a tab (a control character)", '\t', 96, 1},
      {"byte 1", 1, 96, 1},
      {"byte 31", 31, 96, 1},
      {"byte 128 (negative as a signed byte)", 128, 96, 1},
      {"byte 233", 233, 96, 1},
      {"byte 255", 255, 96, 1},
      {"past a short font: its last frame", 'z', 40, 40},
      {"a one-frame font", 'A', 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (bool horizontal : {false, true}) {
      TestDelegate delegate;
      RecordingGfx gfx(delegate);
      // The conversion to char makes bytes from 128 up negative where char is signed. Used
      // directly as an index, such a value would lead to a frame before the first.
      const char text[2] = {char(c.byte), 0};
      gfx.DrawBitmapText(Font(c.frames, horizontal), IRect(0, 0, 60, 12), DefaultTextStyle, nullptr, text,
                         false, false, 6, 12, 0);
      // Frames count from 1 but offsets from 0. Frame 34 gives offset 33, so the source starts at
      // x = 198 in a horizontal font or at y = 396 in a vertical one.
      const int offset = c.frames < 2 ? 0 : c.frame - 1;
      const int srcX = horizontal ? offset * 6 : 0;
      const int srcY = horizontal ? 0 : offset * 12;
      // Centred: (60 - 6) / 2 = 27.
      EXPECT_EQ(gfx.draws, Calls{Bitmap(27, 0, 33, 12, srcX, srcY)}) << (horizontal ? "horizontal" : "vertical");
    }
  }
}

struct LayoutCase {
  const char* what;
  const char* text;
  IRect bounds;
  // This is a plain int so that a case can hold 3, which is none of the near, centre and far
  // alignments. It is converted when the style is filled in.
  int align;
  bool vCenter;
  bool wrap;
  int spacing;
  Calls expected;
};

TEST(BitmapText, CharactersAreLaidOutByAlignmentLinesAndSpacing) {
  // Frames of the 96-frame vertical font: 'A' 34 (y 396), 'B' 35 (408), up to 'J' 43 (504).
  auto at = [](char c, float x, float y) { return Bitmap(x, y, x + 6, y + 12, 0, (int(c) - 32) * 12); };
  // The rectangle is 100 x 20 and "AB" is 12 wide. Centred it starts at 10 + (100 - 12) / 2 = 54
  // and 20 + (20 - 12) / 2 = 24, and right-aligned at 110 - 12 = 98.
  const IRect r(10, 20, 110, 40);
  // Spacing is added to the step from one character to the next, so 6 + 2 puts them 8 apart. A
  // centred text that is too wide starts left of its rectangle, at (30 - 60) / 2 = -15. Wrapped
  // lines go on below the rectangle: it is 12 high, yet lines are drawn at 12 and 24.
  const LayoutCase cases[] = {
      {"left, top", "AB", r, kAlignNear, false, false, 0, {at('A', 10, 20), at('B', 16, 20)}},
      {"centred both ways", "AB", r, kAlignCenter, true, false, 0, {at('A', 54, 24), at('B', 60, 24)}},
      {"right", "AB", r, kAlignFar, false, false, 0, {at('A', 98, 20), at('B', 104, 20)}},
      {"an alignment of no kind starts at 0", "AB", r, 3, false, false, 0, {at('A', 0, 20), at('B', 6, 20)}},
      {"extra spacing between characters", "ABC", r, kAlignNear, false, false, 2,
       {at('A', 10, 20), at('B', 18, 20), at('C', 26, 20)}},
      // 30 units hold 5 characters: one line shows the first five, from where the whole text
      // would start when centred.
      {"one line holds what fits", "ABCDEFGHIJ", IRect(0, 0, 30, 12), kAlignCenter, false, false, 0,
       {at('A', -15, 0), at('B', -9, 0), at('C', -3, 0), at('D', 3, 0), at('E', 9, 0)}},
      {"left: the first five", "ABCDEFGHIJ", IRect(0, 0, 30, 12), kAlignNear, false, false, 0,
       {at('A', 0, 0), at('B', 6, 0), at('C', 12, 0), at('D', 18, 0), at('E', 24, 0)}},
      // Wrapped into 25 units: 4 a line, int(60 / 25) + 1 = 3 lines.
      {"wrapped over three lines", "ABCDEFGHIJ", IRect(0, 0, 25, 12), kAlignNear, false, true, 0,
       {at('A', 0, 0), at('B', 6, 0), at('C', 12, 0), at('D', 18, 0), at('E', 0, 12), at('F', 6, 12),
        at('G', 12, 12), at('H', 18, 12), at('I', 0, 24), at('J', 6, 24)}},
      {"wrapping a text that fits: one line", "AB", IRect(0, 0, 30, 12), kAlignNear, false, true, 0,
       {at('A', 0, 0), at('B', 6, 0)}},
      {"a rectangle narrower than a character shows nothing", "AB", IRect(0, 0, 5, 12), kAlignNear, false,
       false, 0, {}},
      {"an empty text draws nothing", "", r, kAlignNear, false, false, 0, {}},
  };
  for (const LayoutCase& c : cases) {
    SCOPED_TRACE(c.what);
    TestDelegate delegate;
    RecordingGfx gfx(delegate);
    ITextStyle style = DefaultTextStyle;
    style.mAlign = static_cast<ETextAlign>(c.align);
    gfx.DrawBitmapText(Font(96), c.bounds, style, nullptr, c.text, c.vCenter, c.wrap, 6, 12, c.spacing);
    EXPECT_EQ(gfx.draws, c.expected);
  }
  TestDelegate delegate;
  RecordingGfx gfx(delegate);
  // A null text must be caught before its length is taken. The remaining arguments are left at
  // their defaults.
  gfx.DrawBitmapText(Font(96), r, DefaultTextStyle, nullptr, nullptr);
  EXPECT_TRUE(gfx.draws.empty()) << "a null text draws nothing";
}

// ---- Grids ----

TEST(Grid, LinesAtEachStepInsideTheRectangle) {
  // Comparisons with NaN are false, so a guard that rejects steps of 1 or less would let it
  // through. The step has to be tested for being greater than 1.
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    const char* what;
    float xStep, yStep;
    Calls lines;  // after the clear
  };
  // Lines stand at multiples of the step, starting one step in and stopping before the far edge:
  // 2.5 gives 2.5, 5 and 7.5, and 10 is left out because it is the edge. Steps of 1 or less give
  // none. Columns come before rows, and one direction can be drawn without the other.
  const Case cases[] = {
      {"step 1 both ways: no lines", 1.f, 1.f, {}},
      {"step 1 across, 3 down: only the rows", 1.f, 3.f,
       {"move 0,3", "line 10,3", "move 0,6", "line 10,6", "move 0,9", "line 10,9"}},
      {"2.5 across, 1 down: only the columns, none on the right edge", 2.5f, 1.f,
       {"move 2.5,0", "line 2.5,10", "move 5,0", "line 5,10", "move 7.5,0", "line 7.5,10"}},
      {"5 both ways: the middle lines", 5.f, 5.f, {"move 5,0", "line 5,10", "move 0,5", "line 10,5"}},
      {"just above 1", 1.5f, 0.f,
       {"move 1.5,0", "line 1.5,10", "move 3,0", "line 3,10", "move 4.5,0", "line 4.5,10", "move 6,0",
        "line 6,10", "move 7.5,0", "line 7.5,10", "move 9,0", "line 9,10"}},
      {"0 and negative steps: none", 0.f, -2.f, {}},
      {"NaN", nan, nan, {}},
      {"a step wider than the rectangle: none", 20.f, 10.f, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TestDelegate delegate;
    RecordingGfx gfx(delegate);
    gfx.DrawGrid(ColorBlack, IRect(0, 0, 10, 10), c.xStep, c.yStep);
    // The path is cleared even when the grid has no lines, so nothing left from an earlier path
    // can be drawn with it.
    Calls expected{"clear"};
    expected.insert(expected.end(), c.lines.begin(), c.lines.end());
    EXPECT_EQ(gfx.draws, expected);
  }
}

// ---- Rounded rectangles ----

TEST(RoundRect, CornersFromTheirRadii) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // With no positive radius the path is four straight corners, clockwise from the top left, and
  // contains no arcs.
  const Calls plain{"move 10,10", "line 50,10", "line 50,40", "line 10,40", "close"};
  struct Case {
    const char* what;
    // The radii go clockwise from the top left, the same order in which the path visits the
    // corners.
    float tl, tr, br, bl;
    Calls path;
  };
  // One positive radius is enough to switch to arcs for all four corners, and square ones become
  // arcs of radius 0 at the corner itself. Each centre lies one radius inside both edges: a bottom
  // left radius of 8 gives 10 + 8 = 18 and 40 - 8 = 32. Angles run clockwise from the top, so the
  // first arc, 270 to 360, leads from the left edge to the top edge.
  const Case cases[] = {
      {"all zero: a plain rectangle", 0, 0, 0, 0, plain},
      {"all negative: a plain rectangle", -3, -3, -3, -3, plain},
      {"negative and zero: a plain rectangle", -1, 0, -5, 0, plain},
      {"NaN counts as no rounding", nan, nan, 0, 0, plain},
      {"all 5", 5, 5, 5, 5,
       {"move 10,15", "arc 15,15 r5 270..360", "arc 45,15 r5 0..90", "arc 45,35 r5 90..180",
        "arc 15,35 r5 180..270", "close"}},
      // A negative radius would centre its arc outside the rectangle: the corner is square.
      {"one negative, one zero: square corners there", 5, -5, 5, 0,
       {"move 10,15", "arc 15,15 r5 270..360", "arc 50,10 r0 0..90", "arc 45,35 r5 90..180",
        "arc 10,40 r0 180..270", "close"}},
      {"only the bottom left", 0, 0, 0, 8,
       {"move 10,10", "arc 10,10 r0 270..360", "arc 50,10 r0 0..90", "arc 50,40 r0 90..180",
        "arc 18,32 r8 180..270", "close"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TestDelegate delegate;
    RecordingGfx gfx(delegate);
    gfx.PathRoundRect(IRect(10, 10, 50, 40), c.tl, c.tr, c.br, c.bl);
    EXPECT_EQ(gfx.draws, c.path);
  }
  // The one-radius forms.
  for (float radius : {0.f, -4.f}) {
    SCOPED_TRACE(radius);
    TestDelegate delegate;
    RecordingGfx gfx(delegate);
    gfx.PathRoundRect(IRect(10, 10, 50, 40), radius);
    EXPECT_EQ(gfx.draws, plain);
    // The recorded path has to go before the fill is checked, since the fill builds the same path
    // again.
    gfx.draws.clear();
    gfx.FillRoundRect(ColorRed, IRect(10, 10, 50, 40), radius);
    // PathRoundRect adds to the current path without clearing it, whereas FillRoundRect clears
    // first, builds the path and then fills. In the fill entry alpha comes first, so 255,255,0,0
    // is opaque red.
    Calls filled{"clear"};
    filled.insert(filled.end(), plain.begin(), plain.end());
    filled.push_back("fill 255,255,0,0 w1");
    EXPECT_EQ(gfx.draws, filled);
  }
}

}  // namespace
}  // namespace gfxtest
