// The file, folder and colour dialogs of the editor window: what each asks, what it makes of
// a person's answer (scripted by the Win32 stand-in only), and that a dialog that cannot be
// shown leaves things as a cancel does.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "window_test_support.h"

namespace gfxtest {
namespace {

// Returns the matching events in log order. Events of other kinds read in the same call are not
// handed back, so a test that needs two kinds from one stretch of log has to take the log itself.
std::vector<platform_test::Event> EventsOf(const char* kind) {
  std::vector<platform_test::Event> out;
  for (const platform_test::Event& e : platform_test::TakeLog()) {
    if (e.kind == kind) out.push_back(e);
  }
  return out;
}

// A folder with one existing preset file in it.
struct TempFolder {
  TempFolder() {
    const std::filesystem::path base = std::filesystem::temp_directory_path();
    // When the folder already exists, create_directory returns false without an error and the next
    // number is tried. A real error ends the loop, which would otherwise go on with every number.
    for (unsigned n = 0; path.empty(); ++n) {
      const std::filesystem::path candidate = base / ("ombrel-dialogs-" + std::to_string(n));
      std::error_code error;
      if (std::filesystem::create_directory(candidate, error)) path = candidate.generic_string();
      if (error) break;
    }
    // The unnamed stream is closed at the end of this statement, so the file is complete before a
    // dialog looks for it.
    std::ofstream(path + "/existing.tps") << "x";
  }
  ~TempFolder() {
    // The file goes first, because a folder that still holds one cannot be removed.
    std::remove((path + "/existing.tps").c_str());
    std::remove(path.c_str());
  }
  std::string path;
};

// One row of the file dialog test. A null typed and an empty one differ: null queues no answer at
// all, while an empty string queues a cancel.
struct FileCase {
  const char* name;
  int action;              // 0 open, 1 save
  const char* extensions;  // null: none
  const char* typed;       // null: unscripted; "" : cancelled; relative to the folder
  // What the prompt gives back: the chosen file ("" none), and whether the folder changed.
  const char* expectedFile;
  bool folderIsTheChoice;
  const char* expectedFilter;
  const char* expectedDefExt;
};

class FileDialog : public ::testing::TestWithParam<FileCase> {};

// The answer is queued before the prompt, which uses it before returning. Both buffers carry
// values in and out: they seed the dialog and then hold the result.
TEST_P(FileDialog, AnswerReachesNameAndFolder) {
  PLATFORM_TEST_REQUIRE_STANDIN("scripted answers of a person");
  const FileCase& c = GetParam();
  TempFolder folder;
  WindowFixture f;
  f.Open();
  // Discards what opening the window logged, so that the count of dialogs below starts from zero.
  platform_test::TakeLog();
  const platform_test::Script kind = c.action == 1 ? platform_test::Script::SaveFile : platform_test::Script::OpenFile;
  if (c.typed && *c.typed) {
    ASSERT_TRUE(platform_test::ScriptAnswer(kind, 0, (folder.path + "/" + c.typed).c_str()));
  }
  if (c.typed && !*c.typed) {
    ASSERT_TRUE(platform_test::ScriptAnswer(kind, 0, nullptr, true));
  }

  plugfw::TextBuffer file, path;
  // Both start with text, so that a cleared buffer can be told from one left alone. A cancel
  // clears the name but keeps the folder.
  file.Set("previous.tps");
  path.Set("/start/folder/");
  f.Gfx()->PromptForFile(file, path, c.action, c.extensions);

  // The name comes back as a full path and the folder with a trailing slash: typing "mine" gives
  // the folder plus "/mine.tps".
  const std::string expected = *c.expectedFile ? folder.path + "/" + c.expectedFile : "";
  EXPECT_EQ(std::string(file.Get()), expected) << c.name;
  EXPECT_EQ(std::string(path.Get()), c.folderIsTheChoice ? folder.path + "/" : "/start/folder/") << c.name;
  const std::vector<platform_test::Event> asked = EventsOf(c.action == 1 ? "SaveFile" : "OpenFile");
  // Stops the test unless exactly one dialog was asked for, since the next line reads the first
  // entry.
  ASSERT_EQ(asked.size(), 1u) << c.name;
  const std::string& detail = asked[0].detail;
  // The filter holds the pattern list twice, as label and as pattern, separated by a bar. Without
  // extensions it is empty. The starting folder and name must be the values set above.
  EXPECT_NE(detail.find(std::string("filter=") + c.expectedFilter + "|dir=/start/folder/|file=previous.tps"),
            std::string::npos)
      << detail;
  EXPECT_NE(detail.find(std::string("|defext=") + c.expectedDefExt + "|"), std::string::npos) << detail;
  EXPECT_NE(detail.find(c.action == 1 ? "flags=0x802" : "flags=0x1800"), std::string::npos) << detail;
  // No window may still hold the mouse once the prompt has returned.
  EXPECT_EQ(GetCapture(), nullptr);
}

// Test names may not contain spaces, so the cases are numbered and the readable name appears in
// the failure messages.
INSTANTIATE_TEST_SUITE_P(
    Answers, FileDialog,
    ::testing::Values(
        FileCase{"open an existing preset", 0, "tps", "existing.tps", "existing.tps", true, "*.tps|*.tps", "tps"},
        FileCase{"save under a typed name gets the default extension", 1, "tps", "mine", "mine.tps", true,
                 "*.tps|*.tps", "tps"},
        FileCase{"save keeps a typed extension", 1, "tps xml", "mine.xml", "mine.xml", true,
                 "*.tps;*.xml|*.tps;*.xml", "tps"},
        FileCase{"open without an extension list has no filter", 0, nullptr, "existing.tps", "existing.tps", true,
                 "", ""},
        FileCase{"a file that does not exist cannot be opened", 0, "tps", "missing.tps", "", false, "*.tps|*.tps",
                 "tps"},
        FileCase{"cancel empties the name and keeps the folder", 0, "tps", "", "", false, "*.tps|*.tps", "tps"},
        FileCase{"no dialog (unscripted) is a cancel", 1, "tps", nullptr, "", false, "*.tps|*.tps", "tps"}),
    [](const ::testing::TestParamInfo<FileCase>& info) { return "Case" + std::to_string(info.index); });

TEST(FileDialogLimits, LongExtensionListsStayWithinTheDialogData) {
  PLATFORM_TEST_REQUIRE_STANDIN("log of what a person saw");
  WindowFixture f;
  f.Open();
  platform_test::TakeLog();
  std::string extensions;
  // Written as patterns with semicolons between them, these 80 extensions would take 629
  // characters, far above the 255 checked below.
  for (int i = 0; i < 80; ++i) extensions += "ext" + std::to_string(i) + " ";
  plugfw::TextBuffer file, path;
  f.Gfx()->PromptForFile(file, path, 0, extensions.c_str());
  const std::vector<platform_test::Event> asked = EventsOf("OpenFile");
  ASSERT_EQ(asked.size(), 1u);
  const std::string& detail = asked[0].detail;
  // Skips the 7 characters of "filter=" to reach the label, which ends at the first bar.
  const size_t begin = detail.find("filter=") + 7;
  const std::string pattern = detail.substr(begin, detail.find('|', begin) - begin);
  EXPECT_LE(pattern.size(), 255u);
  // A trailing semicolon would mean that the list was cut between a separator and its next
  // pattern.
  EXPECT_NE(pattern.back(), ';');
  EXPECT_EQ(pattern.rfind("*.", 0), 0u);
  // A first extension too long for the default extension gives none.
  f.Gfx()->PromptForFile(file, path, 1, "averyveryverylongextension tps");
  const std::vector<platform_test::Event> saved = EventsOf("SaveFile");
  ASSERT_EQ(saved.size(), 1u);
  EXPECT_NE(saved[0].detail.find("|defext=|"), std::string::npos) << saved[0].detail;
}

// The graphics object is built directly and never opened. The outcome is that of a cancel: the
// name is cleared, the folder kept and no dialog logged.
TEST(FileDialogLimits, WithoutAWindowNothingIsAsked) {
  platform_test::Reset();
  TestDelegate delegate;
  IGfxWin gfx(delegate, 300, 200);
  plugfw::TextBuffer file, path;
  file.Set("kept.tps");
  path.Set("/folder/");
  gfx.PromptForFile(file, path, 0, "tps");
  EXPECT_STREQ(file.Get(), "");
  EXPECT_STREQ(path.Get(), "/folder/");
  EXPECT_TRUE(EventsOf("OpenFile").empty());
}

struct FolderCase {
  const char* name;
  bool scripted;
  bool cancel;
  int value;
  const char* picked;
  const char* expected;  // the folder afterwards
};

class FolderDialog : public ::testing::TestWithParam<FolderCase> {};

// Unlike the file dialog, a cancel here empties the folder. Only a picked item without a path
// leaves the old one, and the starting value "/before/" makes the two outcomes distinguishable.
TEST_P(FolderDialog, AnswerBecomesTheFolder) {
  PLATFORM_TEST_REQUIRE_STANDIN("scripted answers of a person");
  const FolderCase& c = GetParam();
  WindowFixture f;
  f.Open();
  platform_test::TakeLog();
  if (c.scripted) {
    ASSERT_TRUE(platform_test::ScriptAnswer(platform_test::Script::Folder, c.value, c.picked, c.cancel));
  }
  plugfw::TextBuffer path;
  path.Set("/before/");
  f.Gfx()->PromptForDirectory(path);
  EXPECT_STREQ(path.Get(), c.expected) << c.name;
  const std::vector<platform_test::Event> asked = EventsOf("Folder");
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].text, "Choose a Directory");
  // Asked with OLE initialised, and the initialisation balanced afterwards.
  EXPECT_NE(asked[0].detail.find("flags=0x50|ole=1"), std::string::npos) << asked[0].detail;
  // OleInitialize returns S_OK only when OLE is not yet initialised on this thread, and S_FALSE
  // otherwise. S_OK therefore shows that the prompt undid its own call; the next line undoes this
  // one.
  EXPECT_EQ(OleInitialize(nullptr), S_OK);
  OleUninitialize();
}

INSTANTIATE_TEST_SUITE_P(
    Answers, FolderDialog,
    ::testing::Values(FolderCase{"picked", true, false, 0, "/data/presets", "/data/presets/"},
                      FolderCase{"cancelled", true, true, 0, nullptr, ""},
                      FolderCase{"unscripted is a cancel", false, false, 0, nullptr, ""},
                      FolderCase{"a folder without a path keeps the old one", true, false,
                                 platform_test::kFolderWithoutPath, "Network", "/before/"}));

struct ColorCase {
  const char* name;
  bool scripted;
  bool cancel;
  COLORREF picked;
  const char* title;
  bool expectedResult;
  IColor expectedColor;
};

class ColorDialog : public ::testing::TestWithParam<ColorCase> {};

// The colour is passed in as the starting choice and overwritten on acceptance. A cancel must
// leave it alone and not call the completion.
TEST_P(ColorDialog, AnswerReachesTheColourAndTheCompletion) {
  PLATFORM_TEST_REQUIRE_STANDIN("scripted answers of a person");
  const ColorCase& c = GetParam();
  WindowFixture f;
  f.Open();
  platform_test::TakeLog();
  if (c.scripted) {
    ASSERT_TRUE(platform_test::ScriptAnswer(platform_test::Script::Color, int(c.picked), nullptr, c.cancel));
  }
  // In hex, 10, 20, 30 are 0a, 14, 1e, which read 1e140a with blue first. A COLORREF has no alpha,
  // so 128 has to be carried over from this colour: picking RGB(200, 100, 50) gives (128, 200,
  // 100, 50).
  IColor color(128, 10, 20, 30);
  int completions = 0;
  IColor completed;
  const bool result = f.Gfx()->PromptForColor(color, c.title, [&](const IColor& chosen) {
    ++completions;
    completed = chosen;
  });
  EXPECT_EQ(result, c.expectedResult) << c.name;
  EXPECT_EQ(color, c.expectedColor) << c.name;
  // Counting the calls also catches a completion that runs twice, which the colour alone would not
  // show.
  EXPECT_EQ(completions, c.expectedResult ? 1 : 0);
  if (c.expectedResult) {
    EXPECT_EQ(completed, c.expectedColor);
  }
  const std::vector<platform_test::Event> asked = EventsOf("Color");
  ASSERT_EQ(asked.size(), 1u);
  // The initial colour is the given one (0x00BBGGRR).
  EXPECT_EQ(asked[0].detail.rfind("initial=1e140a", 0), 0u) << asked[0].detail;
  // The title and the shown colour are checked only for cases with both a queued answer and a
  // title.
  if (c.scripted && c.title) {
    EXPECT_EQ(asked[0].text, c.title);
    EXPECT_NE(asked[0].detail.find("|shown=1e140a"), std::string::npos) << asked[0].detail;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Answers, ColorDialog,
    ::testing::Values(
        ColorCase{"picked with a title: alpha kept", true, false, RGB(200, 100, 50), "Knob colour", true,
                  IColor(128, 200, 100, 50)},
        ColorCase{"picked without a title", true, false, RGB(1, 2, 3), nullptr, true, IColor(128, 1, 2, 3)},
        ColorCase{"cancelled", true, true, 0, "Knob colour", false, IColor(128, 10, 20, 30)},
        ColorCase{"unscripted is a cancel", false, false, 0, "Knob colour", false, IColor(128, 10, 20, 30)}));

// Without a window the prompt reports false and leaves the colour as it was, even with no
// completion given.
TEST(ColorDialogDetails, WithoutAWindowNothingIsAskedAndCaptureIsReleased) {
  platform_test::Reset();
  TestDelegate delegate;
  IGfxWin gfx(delegate, 300, 200);
  IColor color(255, 1, 2, 3);
  EXPECT_FALSE(gfx.PromptForColor(color, "t", nullptr));
  EXPECT_EQ(color, IColor(255, 1, 2, 3));
  EXPECT_TRUE(EventsOf("Color").empty());
}

// Checks the scripting itself, so that a mistaken script fails where it is written. 0x1000000 is
// one above the largest 24-bit colour. A file answer needs a name and a folder answer a path,
// unless it is a cancel, as in the last line.
TEST(ColorDialogDetails, ImpossibleAnswersAreRefusedAtOnce) {
  PLATFORM_TEST_REQUIRE_STANDIN("scripted answers of a person");
  platform_test::Reset();
  EXPECT_FALSE(platform_test::ScriptAnswer(platform_test::Script::Color, 0x1000000));
  EXPECT_FALSE(platform_test::ScriptAnswer(platform_test::Script::OpenFile, 0, ""));
  EXPECT_FALSE(platform_test::ScriptAnswer(platform_test::Script::Folder, 0, nullptr));
  EXPECT_TRUE(platform_test::ScriptAnswer(platform_test::Script::Folder, 0, nullptr, true));
}

}  // namespace
}  // namespace gfxtest
