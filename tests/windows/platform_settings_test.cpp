// What the Windows test programs declare about themselves: UTF-8 as the active code page
// (their application manifest), as the stand-in has it on Linux.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>

namespace {

TEST(WindowsProgramTest, AnsiCodePageIsUtf8) { EXPECT_EQ(GetACP(), static_cast<UINT>(CP_UTF8)); }

TEST(WindowsProgramTest, AnsiTextRoundTripsThroughTheWideFunctionsAsUtf8) {
  const char text[] = "Gr\xC3\xBC\xC3\x9F \xE2\x82\xAC";  // "Grüß €"
  wchar_t wide[16] = {};
  ASSERT_EQ(MultiByteToWideChar(CP_ACP, 0, text, -1, wide, 16), 7);
  EXPECT_EQ(wide[2], 0x00FC);
  EXPECT_EQ(wide[5], 0x20AC);
  char back[16] = {};
  ASSERT_EQ(WideCharToMultiByte(CP_ACP, 0, wide, -1, back, sizeof(back), nullptr, nullptr),
            static_cast<int>(sizeof(text)));
  EXPECT_STREQ(back, text);
}

}  // namespace
