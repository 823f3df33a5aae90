// Fonts found by their face name: the handle made only for the face Windows reports under
// exactly that name, its weight and slant, the face its bytes give the back end, and text
// drawn with a font loaded that way.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "cairo_test_gfx.h"

namespace gfxtest {
namespace {

using Bytes = std::vector<unsigned char>;

void Put16(Bytes& b, size_t at, uint32_t v) {
  b[at] = uint8_t(v >> 8);
  b[at + 1] = uint8_t(v);
}
void Put32(Bytes& b, size_t at, uint32_t v) {
  Put16(b, at, v >> 16);
  Put16(b, at + 2, v & 0xFFFF);
}

// A font's bytes with a new "name" table of Microsoft records (family, style "Regular",
// full name), appended after the other tables; the directory points at it.
Bytes RenamedFont(const Bytes& font, const std::string& family) {
  const uint32_t ids[] = {1, 2, 4};
  const std::string texts[] = {family, "Regular", family};
  Bytes table(6 + 12 * 3);
  Put16(table, 2, 3);
  Put16(table, 4, uint32_t(table.size()));
  Bytes storage;
  for (size_t i = 0; i < 3; ++i) {
    const size_t at = 6 + 12 * i;
    Put16(table, at, 3);
    Put16(table, at + 2, 1);
    Put16(table, at + 4, 0x409);
    Put16(table, at + 6, ids[i]);
    Put16(table, at + 8, uint32_t(2 * texts[i].size()));
    Put16(table, at + 10, uint32_t(storage.size()));
    for (char c : texts[i]) {
      storage.push_back(0);
      storage.push_back(uint8_t(c));
    }
  }
  table.insert(table.end(), storage.begin(), storage.end());
  Bytes out = font;
  while (out.size() % 4 != 0) out.push_back(0);
  const size_t offset = out.size();
  out.insert(out.end(), table.begin(), table.end());
  const uint32_t count = uint32_t(out[4]) << 8 | out[5];
  for (uint32_t i = 0; i < count; ++i) {
    const size_t record = 12 + 16 * i;
    if (std::memcmp(&out[record], "name", 4) != 0) continue;
    Put32(out, record + 8, uint32_t(offset));
    Put32(out, record + 12, uint32_t(table.size()));
  }
  return out;
}

// The editor's three fonts installed for the process (on Windows the system has these
// families too: the machine's fonts, under Wine), and a Roboto whose family is 31 characters
// long, the most a font record holds.
constexpr const char* kLongFamily = "Ombrel Test Family Thirty One C";
static_assert(sizeof("Ombrel Test Family Thirty One C") == 32, "31 characters");

void InstallFonts(CairoTestGfx& gfx) {
  ASSERT_TRUE(gfx.LoadFont("Roboto-Regular", "Roboto-Regular.ttf"));
  ASSERT_TRUE(gfx.LoadFont("Verdana Normal", "verdana.ttf"));
  ASSERT_TRUE(gfx.LoadFont("Verdana Bold", "verdanab.ttf"));
  plugfw::HeapBuffer roboto;
  ASSERT_TRUE(gfx.LoadResource("Roboto-Regular.ttf", "ttf", roboto));
  const auto* bytes = static_cast<const unsigned char*>(roboto.Get());
  const Bytes renamed = RenamedFont(Bytes(bytes, bytes + roboto.GetSize()), kLongFamily);
  ASSERT_TRUE(gfx.LoadFontFromData("Long family", renamed.data(), int(renamed.size())));
}

struct ByNameCase {
  const char* what;
  const char* face;
  int style;  // 0 Regular, 1 Bold, 2 Italic
  bool found;
  int weight;
  bool italic;
  int faceIndex;     // of the bytes handed to the back end
  bool privateOnly;  // the family exists only as a font installed from memory
};

TEST(FontsByName, AHandleOnlyForTheFaceOfExactlyThatName) {
  const ByNameCase cases[] = {
      {"Roboto regular", "Roboto", 0, true, 400, false, 0, false},
      {"DejaVu Sans bold", "DejaVu Sans", 1, true, 700, false, 0, false},
      // The face's style name is "Book", not "Regular": no face of its bytes is chosen.
      {"DejaVu Sans regular: its bytes give no face", "DejaVu Sans", 0, true, 400, false, -1, false},
      {"DejaVu Sans italic: its bytes give no face", "DejaVu Sans", 2, true, 400, true, -1, false},
      {"a family that is not there", "No Such Face", 0, false, 0, false, 0, false},
      {"the name in other letters: Windows names the face otherwise", "roboto", 0, false, 0, false, 0, false},
      {"an empty name", "", 0, false, 0, false, 0, false},
      {"a family of 31 characters by its name", kLongFamily, 0, true, 400, false, 0, true},
      // The record holds the first 31 characters, and they name a family: that family is not the
      // one asked for.
      {"a longer name starting with that family", "Ombrel Test Family Thirty One Characters", 0, false, 0, false, 0,
       false},
  };
  TestDelegate delegate;
  CairoTestGfx gfx(delegate, 100, 40);
  InstallFonts(gfx);
  for (const ByNameCase& c : cases) {
    SCOPED_TRACE(c.what);
#ifdef _WIN32
    // Windows lists no font installed from memory: only fonts of the system are found by name.
    if (c.privateOnly) continue;
#endif
    std::unique_ptr<PlatformFont> font(gfx.LoadPlatformFontByName("by name", c.face, c.style));
    ASSERT_EQ(font != nullptr, c.found);
    if (!font) continue;
    EXPECT_TRUE(font->IsSystem());
    ASSERT_NE(font->GetDescriptor(), nullptr);
    LOGFONTA record{};
    ASSERT_EQ(GetObjectA(font->GetDescriptor(), sizeof(record), &record), int(sizeof(record)));
    EXPECT_STREQ(record.lfFaceName, c.face);
    EXPECT_EQ(record.lfWeight, c.weight);
    EXPECT_EQ(record.lfItalic != 0, c.italic);
    EXPECT_EQ(record.lfUnderline, 0);
    const std::unique_ptr<IFontData> data = font->GetFontData();
    EXPECT_EQ(data->GetFaceIndex(), c.faceIndex);
    EXPECT_EQ(data->IsValid(), c.faceIndex >= 0);
    if (c.faceIndex >= 0) {
      EXPECT_STREQ(data->GetInfo().GetFamily(), c.face);
    }
  }
  EXPECT_EQ(gfx.LoadPlatformFontByName("by name", nullptr, 0), nullptr);
}

TEST(FontsByName, TextDrawsWithAFontLoadedByName) {
  TestDelegate delegate;
  CairoTestGfx gfx(delegate, 200, 40);
  InstallFonts(gfx);
  EXPECT_TRUE(gfx.LoadInstalledFont("Roboto by name", "Roboto", 0));
  // Refused loads cache nothing.
  EXPECT_FALSE(gfx.LoadInstalledFont("Missing by name", "No Such Face", 0));
  EXPECT_FALSE(gfx.LoadInstalledFont("DejaVu by name", "DejaVu Sans", 0));
  {
    ResourceCache<IGfxCairo::Font>::Accessor lock(IGfxCairo::FontCache());
    EXPECT_NE(IGfxCairo::FontCache().Find("Roboto by name", 1.0), nullptr);
    EXPECT_EQ(IGfxCairo::FontCache().Find("Missing by name", 1.0), nullptr);
    EXPECT_EQ(IGfxCairo::FontCache().Find("DejaVu by name", 1.0), nullptr);
  }
  const ITextStyle byName(20.f, ColorBlack, "Roboto by name", kAlignNear, kVAlignMiddle, 0.f, ColorWhite, ColorBlack);
  const ITextStyle byResource(20.f, ColorBlack, "Roboto-Regular", kAlignNear, kVAlignMiddle, 0.f, ColorWhite,
                              ColorBlack);
  IRect a(0.f, 0.f, 200.f, 20.f), b = a;
  EXPECT_NEAR(gfx.MeasureText(byName, "Tilt 1.5 dB", a), gfx.MeasureText(byResource, "Tilt 1.5 dB", b), 0.01f);
  gfx.PathTransformReset(true);
  gfx.SetClipRegion(IRect(0.f, 0.f, 200.f, 40.f));
  gfx.DrawText(byName, "Tilt 1.5 dB", IRect(4.f, 0.f, 200.f, 20.f));
  gfx.DrawText(byResource, "Tilt 1.5 dB", IRect(4.f, 20.f, 200.f, 40.f));
  gfx.WritePng("font_by_name.png");
  // The two lines are the same text in the same face: the same pixels, 20 rows apart.
  const PixelSnapshot p = gfx.Snapshot();
  int inked = 0, different = 0;
  for (int y = 0; y < 20; ++y) {
    for (int x = 0; x < 200; ++x) {
      const Pixel top = p.At(x, y), bottom = p.At(x, y + 20);
      inked += top.r < 128 ? 1 : 0;
      different += std::abs(top.r - bottom.r) > 2 ? 1 : 0;
    }
  }
  EXPECT_GT(inked, 100);
  EXPECT_EQ(different, 0);
}

}  // namespace
}  // namespace gfxtest
