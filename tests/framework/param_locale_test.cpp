// Display and typed text keep the "C" number format under a decimal-comma locale.
#include <clocale>
#include <cstdio>
#include <string>

#include <gtest/gtest.h>

#include "framework/IParam.h"
#include "framework/TextBuffer.h"

namespace plugfw {
namespace {

// Switches the process to the first decimal-comma locale the system has, for the scope.
class DecimalCommaLocale {
 public:
  DecimalCommaLocale() {
    // With a null name setlocale only reports the current locale. The string may be overwritten by
    // the next call, so it is copied into mOld before the loop.
    const char* old = std::setlocale(LC_ALL, nullptr);
    mOld = old ? old : "C";
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "de_DE", "fr_FR.UTF-8", "fr_FR.utf8",
                             "nl_NL.UTF-8", "it_IT.UTF-8", "es_ES.UTF-8",
                             "German_Germany.1252"}) {
      // setlocale returns null and changes nothing when the system doesn't have the locale.
      if (std::setlocale(LC_ALL, name)) {
        // The name alone proves nothing, so the separator is checked by formatting a number.
        mActive = DecimalSeparator() == ',';
        if (mActive) return;
      }
    }
    // Reached when no candidate uses a comma. One of them may still have been set, so the old
    // locale is put back here.
    std::setlocale(LC_ALL, mOld.c_str());
  }
  ~DecimalCommaLocale() { std::setlocale(LC_ALL, mOld.c_str()); }
  // A copy would restore the old locale too early, when the first of the two objects ends.
  DecimalCommaLocale(const DecimalCommaLocale&) = delete;
  DecimalCommaLocale& operator=(const DecimalCommaLocale&) = delete;

  bool Active() const { return mActive; }

 private:
  // Formats 1.5 and takes the second character, which is ',' for "1,5" and '.' for "1.5".
  static char DecimalSeparator() {
    char text[16];
    std::snprintf(text, sizeof(text), "%.1f", 1.5);
    return text[1];
  }

  std::string mOld;
  bool mActive = false;
};

TEST(ParamLocale, NumbersStayInTheCFormatUnderADecimalCommaLocale) {
  // The locale applies to the whole process, so it must stay in place until the last check.
  DecimalCommaLocale locale;
  if (!locale.Active()) GTEST_SKIP() << "no decimal-comma locale is installed";

  IParam param;
  param.InitDouble("Gain", 0.5, -24.0, 24.0, 0.01, "dB", kFlagSignDisplay);
  TextBuffer out;
  param.GetDisplay(1.25, false, out);
  EXPECT_STREQ(out.Get(), "+1.25");
  param.GetDisplay(-0.5, false, out);
  EXPECT_STREQ(out.Get(), "-0.50");

  EXPECT_DOUBLE_EQ(param.StringToValue("1.5"), 1.5);
  // Reading stops at the comma and gives 1, although strtod would read 1.5 under this locale.
  EXPECT_DOUBLE_EQ(param.StringToValue("1,5"), 1.0);
  EXPECT_DOUBLE_EQ(ParseKiloNumber("2k5"), 2500.0);
  EXPECT_DOUBLE_EQ(ParseKiloNumber("1.5K"), 1500.0);

  TextBuffer json;
  param.GetJSON(json, 0);
  // JSON allows only a point in numbers; a comma would be taken for the end of the value.
  EXPECT_NE(std::string(json.Get()).find("\"default\":0.500000"), std::string::npos)
      << json.Get();
}

}  // namespace
}  // namespace plugfw
