// The stand-in's fonts from memory, device contexts, and cairo's Windows surfaces and faces.
#include <cairo.h>
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/cairo_win32.h"
#include "platform/win32.h"
#include "platform/win32/standin_test.h"

namespace {

// A file that cannot be opened gives an empty vector and no error, so a wrong font path shows up
// later, as an installation that fails.
std::vector<uint8_t> ReadFile(const char* path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Packs a table name with its first letter in the lowest byte, the order GetFontData expects:
// "head" becomes 0x64616568. The array size of 5 makes the compiler refuse names that are not four
// letters, and the uint8_t casts keep a negative char from spreading into the higher bytes.
constexpr DWORD Tag(const char (&name)[5]) {
  return DWORD(uint8_t(name[0])) | (DWORD(uint8_t(name[1])) << 8) | (DWORD(uint8_t(name[2])) << 16) |
         (DWORD(uint8_t(name[3])) << 24);
}

// A font installed for one test, removed at its end.
class Installed {
 public:
  explicit Installed(const char* path) : bytes_(ReadFile(path)) {
    // On failure the handle stays null and the destructor has nothing to remove.
    handle_ = AddFontMemResourceEx(bytes_.data(), DWORD(bytes_.size()), nullptr, &count_);
  }
  ~Installed() {
    if (handle_) RemoveFontMemResourceEx(handle_);
  }
  HANDLE handle() const { return handle_; }
  DWORD count() const { return count_; }
  const std::vector<uint8_t>& bytes() const { return bytes_; }
  // Must follow a removal made by the test itself; otherwise the destructor would remove the same
  // handle a second time.
  void Forget() { handle_ = nullptr; }

 private:
  // Kept after installation so that tests can compare what GetFontData returns with the file.
  std::vector<uint8_t> bytes_;
  HANDLE handle_ = nullptr;
  DWORD count_ = 0;
};

HFONT MakeFont(const char* face, LONG weight, bool italic = false) {
  LOGFONTA record{};
  record.lfWeight = weight;
  record.lfItalic = italic ? 1 : 0;
  record.lfCharSet = DEFAULT_CHARSET;
  record.lfOutPrecision = OUT_TT_PRECIS;
  // Copies at most 31 characters into the 32 of lfFaceName. The record starts zeroed, so the name
  // stays terminated even when it is cut.
  std::strncpy(record.lfFaceName, face, LF_FACESIZE - 1);
  return CreateFontIndirectA(&record);
}

// The face name a context reports for a logical font.
std::string ChosenFace(const char* face, LONG weight) {
  HDC dc = CreateCompatibleDC(nullptr);
  HFONT font = MakeFont(face, weight);
  HGDIOBJ old = SelectObject(dc, font);
  char name[64] = {};
  GetTextFaceA(dc, sizeof(name), name);
  // Puts the previous font back first, because a font should not be deleted while a context has it
  // selected.
  SelectObject(dc, old);
  DeleteObject(font);
  DeleteDC(dc);
  return name;
}

// Bytes of a table of the font that a logical font selects.
std::vector<uint8_t> TableOf(const char* face, LONG weight, DWORD table) {
  HDC dc = CreateCompatibleDC(nullptr);
  HFONT font = MakeFont(face, weight);
  SelectObject(dc, font);
  std::vector<uint8_t> bytes;
  // With a null buffer GetFontData returns the size needed, and the second call then fetches that
  // many bytes.
  const DWORD size = GetFontData(dc, table, 0, nullptr, 0);
  if (size != GDI_ERROR) {
    bytes.resize(size);
    EXPECT_EQ(GetFontData(dc, table, 0, bytes.data(), size), size);
  }
  // The context goes first here, so the font is no longer selected anywhere when it is deleted.
  DeleteDC(dc);
  DeleteObject(font);
  return bytes;
}

TEST(StandinFonts, InstallsFontBytesAndRefusesOtherData) {
  Installed roboto(ROBOTO_PATH);
  EXPECT_NE(roboto.handle(), nullptr);
  EXPECT_EQ(roboto.count(), 1u);

  const char junk[] = "definitely not a font file";
  DWORD count = 7;
  SetLastError(0);
  // Readable bytes that are no font give ERROR_INVALID_DATA, while a null pointer below is a wrong
  // parameter whatever the size says.
  EXPECT_EQ(AddFontMemResourceEx(const_cast<char*>(junk), sizeof(junk), nullptr, &count), nullptr);
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_DATA));
  EXPECT_EQ(AddFontMemResourceEx(nullptr, 10, nullptr, &count), nullptr);
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
  EXPECT_EQ(AddFontMemResourceEx(const_cast<char*>(junk), 0, nullptr, &count), nullptr);
}

TEST(StandinFonts, FaceNamesMatchPrivateFamiliesWithoutCase) {
  EXPECT_EQ(ChosenFace("Roboto", FW_NORMAL), "System");  // not installed yet
  Installed roboto(ROBOTO_PATH);
  struct Case {
    const char* requested;
    const char* chosen;
  };
  // The whole family name has to match, apart from case. The context reports the font's own
  // spelling, so "ROBOTO" gives "Roboto", while "Roboto Bold" is not a family name here and falls
  // back to "System".
  for (const Case& c : {Case{"Roboto", "Roboto"}, Case{"roboto", "Roboto"}, Case{"ROBOTO", "Roboto"},
                        Case{"Roboto Bold", "System"}, Case{"", "System"}, Case{"Verdana", "System"}}) {
    EXPECT_EQ(ChosenFace(c.requested, FW_NORMAL), c.chosen) << c.requested;
  }
  ASSERT_TRUE(RemoveFontMemResourceEx(roboto.handle()));
  roboto.Forget();
  // The same request as before the removal now falls back again, so no trace of the family is
  // left.
  EXPECT_EQ(ChosenFace("Roboto", FW_NORMAL), "System");
  // A made-up handle must be refused, not followed as a pointer.
  EXPECT_FALSE(RemoveFontMemResourceEx(reinterpret_cast<HANDLE>(uintptr_t(0x1234))));
}

TEST(StandinFonts, TwoFacesOfOneFamilyAreChosenByWeight) {
  Installed book(DEJAVU_PATH);
  Installed bold(DEJAVU_BOLD_PATH);
  EXPECT_EQ(ChosenFace("DejaVu Sans", FW_NORMAL), "DejaVu Sans");
  // Both weights report the same family name, so the name cannot show which file was chosen. The
  // checks below look into the font data for that.
  EXPECT_EQ(ChosenFace("DejaVu Sans", FW_BOLD), "DejaVu Sans");
  // macStyle (byte 45 of "head") bit 0 tells bold.
  const std::vector<uint8_t> bookHead = TableOf("DejaVu Sans", FW_NORMAL, Tag("head"));
  // The "head" table is 54 bytes long in every TrueType font. Its macStyle field is a big-endian
  // 16-bit number at offset 44, which puts the low bits in byte 45.
  const std::vector<uint8_t> boldHead = TableOf("DejaVu Sans", FW_BOLD, Tag("head"));
  ASSERT_EQ(bookHead.size(), 54u);
  ASSERT_EQ(boldHead.size(), 54u);
  EXPECT_EQ(bookHead[45] & 1, 0);
  EXPECT_EQ(boldHead[45] & 1, 1);
  // 650 is 50 away from bold's 700 but 250 away from 400, so the bold file is selected. A weight
  // of 0 states no preference and gives the book face.
  EXPECT_EQ(TableOf("DejaVu Sans", 650, 0), bold.bytes());
  EXPECT_EQ(TableOf("DejaVu Sans", 0, 0), book.bytes());
}

TEST(StandinFonts, GetFontDataReadsWholeFilesAndTables) {
  Installed roboto(ROBOTO_PATH);
  HDC dc = CreateCompatibleDC(nullptr);
  HFONT font = MakeFont("Roboto", FW_NORMAL);
  EXPECT_EQ(GetFontData(dc, 0, 0, nullptr, 0), GDI_ERROR);  // the stock font has no data
  SelectObject(dc, font);
  EXPECT_EQ(GetFontData(dc, 0, 0, nullptr, 0), DWORD(roboto.bytes().size()));
  EXPECT_EQ(GetFontData(dc, 0x66637474, 0, nullptr, 0), GDI_ERROR);  // "ttcf" of a single font
  EXPECT_EQ(GetFontData(dc, Tag("zzzz"), 0, nullptr, 0), GDI_ERROR);
  // Asks for the table's length, which the next two checks use as an offset.
  const DWORD nameSize = GetFontData(dc, Tag("name"), 0, nullptr, 0);
  ASSERT_NE(nameSize, GDI_ERROR);
  // An offset past the end is an error, but one exactly at the end is valid and leaves 0 bytes to
  // read.
  EXPECT_EQ(GetFontData(dc, Tag("name"), nameSize + 1, nullptr, 0), GDI_ERROR);
  EXPECT_EQ(GetFontData(dc, Tag("name"), nameSize, nullptr, 0), 0u);
  uint8_t part[4] = {};
  // The magic number sits at offset 12 of "head". Its first and last bytes, 5F and F5, show that
  // the offset is counted from the start of the table and that the bytes stay in file order.
  EXPECT_EQ(GetFontData(dc, Tag("head"), 12, part, sizeof(part)), 4u);
  EXPECT_EQ(part[0], 0x5F);  // the head table's magic number 0x5F0F3CF5
  EXPECT_EQ(part[3], 0xF5);
  // Deleting the context first releases the font, which is still selected in it.
  DeleteDC(dc);
  DeleteObject(font);
}

// Handed to Collect through the LPARAM: it gathers what was enumerated and also sets what the
// callback answers, where 1 means go on.
struct Enumerated {
  std::vector<std::string> families;
  std::vector<LONG> weights;
  int answer = 1;
};

// Runs once for each face found. Its return value steers the enumeration, so tests choose it
// through answer.
int CALLBACK Collect(const LOGFONTA* font, const TEXTMETRICA*, DWORD type, LPARAM param) {
  auto* seen = reinterpret_cast<Enumerated*>(param);
  EXPECT_EQ(type, DWORD(TRUETYPE_FONTTYPE));
  seen->families.push_back(font->lfFaceName);
  seen->weights.push_back(font->lfWeight);
  return seen->answer;
}

TEST(StandinFonts, EnumeratesPrivateFamilies) {
  Installed book(DEJAVU_PATH);
  Installed bold(DEJAVU_BOLD_PATH);
  HDC screen = GetDC(nullptr);
  LOGFONTA wanted{};
  // Lower case on purpose: the filter must ignore case, while the results carry the font's own
  // spelling.
  std::strcpy(wanted.lfFaceName, "dejavu sans");
  Enumerated all;
  EXPECT_EQ(EnumFontFamiliesExA(screen, &wanted, Collect, reinterpret_cast<LPARAM>(&all), 0), 1);
  EXPECT_EQ(all.families, (std::vector<std::string>{"DejaVu Sans", "DejaVu Sans"}));
  // One call per face, not per family, which is why the family name above appears twice.
  EXPECT_EQ(all.weights, (std::vector<LONG>{400, 700}));
  Enumerated first;
  first.answer = -1;
  // The function returns the last value the callback gave, here -1.
  EXPECT_EQ(EnumFontFamiliesExA(screen, &wanted, Collect, reinterpret_cast<LPARAM>(&first), 0), -1);
  EXPECT_EQ(first.families.size(), 2u);  // only 0 stops the enumeration
  Enumerated none;
  std::strcpy(wanted.lfFaceName, "Verdana");
  // With no match the callback never runs, and the result is 1 and not the 0 of a stopped
  // enumeration.
  EXPECT_EQ(EnumFontFamiliesExA(screen, &wanted, Collect, reinterpret_cast<LPARAM>(&none), 0), 1);
  EXPECT_TRUE(none.families.empty());
  EXPECT_EQ(ReleaseDC(nullptr, screen), 1);
}

TEST(StandinFonts, ContextsSelectAndDeleteObjects) {
  HDC dc = CreateCompatibleDC(nullptr);
  ASSERT_NE(dc, nullptr);
  HFONT font = MakeFont("Anything", FW_BOLD);
  // SelectObject returns what was selected before. In a new context that is a stock font, never
  // null.
  const HGDIOBJ stock = SelectObject(dc, font);
  EXPECT_NE(stock, nullptr);
  // Selecting the stock font again returns the test's own font and frees it for the deletion
  // below.
  EXPECT_EQ(SelectObject(dc, stock), font);
  LOGFONTA record{};
  // 60 is the size of a LOGFONTA: five 4-byte numbers, eight single bytes and 32 characters for
  // the name.
  EXPECT_EQ(GetObjectA(font, sizeof(record), &record), 60);
  EXPECT_EQ(record.lfWeight, FW_BOLD);
  EXPECT_STREQ(record.lfFaceName, "Anything");
  // A buffer too small for the whole record gets a result of 0, not a partial count.
  EXPECT_EQ(GetObjectA(font, 10, &record), 0);
  EXPECT_TRUE(DeleteObject(font));
  // A deleted font's handle must be known as stale, both for a second deletion and for selecting
  // it below.
  EXPECT_FALSE(DeleteObject(font));
  EXPECT_EQ(SelectObject(dc, font), nullptr);
  EXPECT_EQ(GetDC(reinterpret_cast<HWND>(uintptr_t(8))), nullptr);
  EXPECT_TRUE(DeleteDC(dc));
  EXPECT_FALSE(DeleteDC(dc));
}

TEST(StandinCairo, DdbSurfaceIsAnImageWhosePixelsTheContextHolds) {
  cairo_surface_t* surface = cairo_win32_surface_create_with_ddb(nullptr, CAIRO_FORMAT_ARGB32, 30, 20);
  ASSERT_EQ(cairo_surface_status(surface), CAIRO_STATUS_SUCCESS);
  EXPECT_EQ(cairo_image_surface_get_width(surface), 30);
  HDC dc = cairo_win32_surface_get_dc(surface);
  ASSERT_NE(dc, nullptr);
  standin::BitmapPixels pixels{};
  // Gives direct access to the bitmap selected in the context, so drawing done through cairo can
  // be checked in that memory.
  ASSERT_TRUE(standin::ContextBitmap(dc, &pixels));
  EXPECT_EQ(pixels.width, 30);
  EXPECT_EQ(pixels.height, 20);
  EXPECT_EQ(pixels.pixels[0], 0u);  // zeroed like a fresh DIB
  cairo_t* cr = cairo_create(surface);
  cairo_set_source_rgb(cr, 1, 0, 0);
  cairo_rectangle(cr, 10, 5, 1, 1);
  cairo_fill(cr);
  cairo_destroy(cr);
  // Cairo may hold drawing back, so the surface is flushed before its memory is read directly.
  cairo_surface_flush(surface);
  // The stride is in bytes and a pixel takes 4. With a stride of 120 for 30 pixels, row 5 and
  // column 10 give index 5 * 120 / 4 + 10 = 160. The value is opaque red.
  EXPECT_EQ(pixels.pixels[5 * pixels.stride / 4 + 10], 0xFFFF0000u);

  cairo_surface_t* plain = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 4, 4);
  // An ordinary image surface has no device context, and asking for one must give null.
  EXPECT_EQ(cairo_win32_surface_get_dc(plain), nullptr);
  cairo_surface_destroy(plain);
  cairo_surface_destroy(surface);
  // The surface owns its context, so the handle is already gone and callers must not delete it
  // themselves.
  EXPECT_FALSE(DeleteDC(dc));  // went with the surface

  // Cairo reports a failure through a surface in an error state, not through null, so it can still
  // be queried and destroyed.
  cairo_surface_t* bad = cairo_win32_surface_create_with_ddb(nullptr, CAIRO_FORMAT_ARGB32, -1, 20);
  EXPECT_NE(cairo_surface_status(bad), CAIRO_STATUS_SUCCESS);
  EXPECT_EQ(cairo_win32_surface_get_dc(bad), nullptr);
  cairo_surface_destroy(bad);
}

// Returns the measured width of the text at size 20, or 0 if drawing it left no mark. A face that
// can measure but not draw therefore fails the callers' checks.
double InkWidth(cairo_font_face_t* face, const char* text) {
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 200, 50);
  cairo_t* cr = cairo_create(surface);
  cairo_set_font_face(cr, face);
  cairo_set_font_size(cr, 20);
  cairo_text_extents_t extents{};
  cairo_text_extents(cr, text, &extents);
  cairo_move_to(cr, 5, 30);
  cairo_show_text(cr, text);
  cairo_destroy(cr);
  cairo_surface_flush(surface);
  int inked = 0;
  const auto* data = reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(surface));
  // The pixels can be walked as one flat run because a row of 200 four-byte pixels has no padding.
  // Anything not fully transparent counts as ink.
  for (int i = 0; i < 200 * 50; ++i) inked += data[i] != 0;
  cairo_surface_destroy(surface);
  return inked > 0 ? extents.width : 0;
}

TEST(StandinCairo, FontFacesOutliveTheirFontAndInstallation) {
  Installed roboto(ROBOTO_PATH);
  HFONT font = MakeFont("Roboto", FW_NORMAL);
  cairo_font_face_t* face = cairo_win32_font_face_create_for_hfont(font);
  ASSERT_EQ(cairo_font_face_status(face), CAIRO_STATUS_SUCCESS);
  // Both the font and its installation go before the face is first used for drawing, so the face
  // has to keep the font data alive by itself.
  DeleteObject(font);
  ASSERT_TRUE(RemoveFontMemResourceEx(roboto.handle()));
  roboto.Forget();
  const double width = InkWidth(face, "Ombrel");
  // Wide limits for six letters at size 20, about 7 to 17 units each: they catch missing or
  // wrongly scaled glyphs without depending on exact metrics.
  EXPECT_GT(width, 40);
  EXPECT_LT(width, 100);
  cairo_font_face_destroy(face);

  // Made after the removal, so "Roboto" now falls back to the stock font, which has no data to
  // build a face from. The result is a face in an error state.
  HFONT missing = MakeFont("Roboto", FW_NORMAL);
  cairo_font_face_t* error = cairo_win32_font_face_create_for_hfont(missing);
  EXPECT_NE(cairo_font_face_status(error), CAIRO_STATUS_SUCCESS);
  cairo_font_face_destroy(error);
  DeleteObject(missing);
  // The same handle once more, this time already deleted: it too must end in an error face and not
  // in a crash.
  cairo_font_face_t* stale = cairo_win32_font_face_create_for_hfont(missing);
  EXPECT_NE(cairo_font_face_status(stale), CAIRO_STATUS_SUCCESS);
  cairo_font_face_destroy(stale);
}

TEST(StandinCairo, BoldAndBookFacesDrawDifferently) {
  Installed book(DEJAVU_PATH);
  Installed bold(DEJAVU_BOLD_PATH);
  HFONT bookFont = MakeFont("DejaVu Sans", FW_NORMAL);
  HFONT boldFont = MakeFont("DejaVu Sans", FW_BOLD);
  cairo_font_face_t* bookFace = cairo_win32_font_face_create_for_hfont(bookFont);
  cairo_font_face_t* boldFace = cairo_win32_font_face_create_for_hfont(boldFont);
  // Bold letters are wider, so equal widths would mean that both fonts led to the same file. If
  // the bold text drew nothing, its width would be 0 and the check would fail as well.
  EXPECT_LT(InkWidth(bookFace, "WWWW"), InkWidth(boldFace, "WWWW"));
  cairo_font_face_destroy(bookFace);
  cairo_font_face_destroy(boldFace);
  DeleteObject(bookFont);
  DeleteObject(boldFont);
}

}  // namespace
