// The stand-in's dialogs: file dialogs with their failures and extended errors, the folder
// browser's item lists, the colour chooser's hook, and the run time's path splitter.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

#include "standin_test_support.h"

namespace {

// `size` counts wchar_t units, not bytes. The buffer is borrowed and must outlive the dialog call.
// Fields not set here are zero, so there is no default extension unless a test adds one.
OPENFILENAMEW Dialog(wchar_t* buffer, DWORD size, DWORD flags) {
  OPENFILENAMEW dialog{};
  dialog.lStructSize = sizeof(OPENFILENAMEW);
  dialog.lpstrFile = buffer;
  dialog.nMaxFile = size;
  dialog.Flags = flags;
  return dialog;
}

// A cancel and a failure both return FALSE; they differ in the extended error, 0 for a cancel, and
// in the logged value.
struct FileCase {
  const char* name;
  bool save;
  DWORD flags;
  int script;  // 0 none, 1 a path, 2 cancel
  const char* path;  // relative to the folder
  DWORD bufferUnits;
  BOOL result;
  DWORD error;
  long logged;  // 1 chosen, 0 cancelled, -1 failed
};

TEST(StandinFileDialogs, AnswersFailuresAndExtendedErrors) {
  standin_test::TempFolder folder;
  // The temporary stream closes at the end of this statement, so the file exists before the first
  // dialog looks for it.
  std::ofstream(folder.path() + "/there.tps") << "x";
  const FileCase cases[] = {
      {"open an existing file", false, OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST, 1, "there.tps", 259, TRUE, 0, 1},
      {"open a missing file", false, OFN_FILEMUSTEXIST, 1, "gone.tps", 259, FALSE, FNERR_INVALIDFILENAME, -1},
      {"save in a missing folder", true, OFN_PATHMUSTEXIST, 1, "nofolder/new.tps", 259, FALSE,
       FNERR_INVALIDFILENAME, -1},
      {"save a new file", true, OFN_PATHMUSTEXIST | OFN_OVERWRITEPROMPT, 1, "new.tps", 259, TRUE, 0, 1},
      {"a buffer too small", true, 0, 1, "new.tps", 4, FALSE, FNERR_BUFFERTOOSMALL, -1},
      {"cancelled", false, 0, 2, nullptr, 259, FALSE, 0, 0},
      {"unscripted: no dialog", true, 0, 0, nullptr, 259, FALSE, CDERR_DIALOGFAILURE, -1},
  };
  for (const FileCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Each row needs a clean start: an answer left in the queue would be given to the unscripted
    // row, which must find none.
    standin::Reset();
    const standin::Script kind = c.save ? standin::Script::SaveFile : standin::Script::OpenFile;
    const std::string full = c.path ? folder.path() + "/" + c.path : "";
    if (c.script == 1) {
      ASSERT_TRUE(standin::ScriptAnswer(kind, 0, full.c_str()));
    }
    // A cancel is an answer too and has to be queued; with nothing queued the dialog fails with
    // CDERR_DIALOGFAILURE instead.
    if (c.script == 2) {
      ASSERT_TRUE(standin::ScriptAnswer(kind, 0, nullptr, true));
    }
    // The old text shows whether a dialog that fails or is cancelled leaves the buffer alone.
    wchar_t buffer[260] = L"old";
    OPENFILENAMEW dialog = Dialog(buffer, c.bufferUnits, c.flags);
    EXPECT_EQ(c.save ? GetSaveFileNameW(&dialog) : GetOpenFileNameW(&dialog), c.result);
    EXPECT_EQ(CommDlgExtendedError(), c.error);
    if (c.result) {
      // Widens byte by byte, which matches the dialog's text as long as the path is ASCII.
      std::wstring wide(full.begin(), full.end());
      EXPECT_EQ(std::wstring(buffer), wide);
      // Both offsets count from the start of the path to the character after the separator: for
      // "/t/new.tps" the name starts at 3 and the extension at 7.
      EXPECT_EQ(dialog.nFileOffset, WORD(full.find_last_of('/') + 1));
      EXPECT_EQ(dialog.nFileExtension, WORD(full.find_last_of('.') + 1));
    } else {
      EXPECT_EQ(std::wstring(buffer), L"old");  // nothing written on failure or cancel
    }
    const std::vector<standin::Event> log = standin::TakeLog();
    // Dialogs that fail or are never shown are logged as well, one entry per call.
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].kind, c.save ? "SaveFile" : "OpenFile");
    EXPECT_EQ(log[0].value, c.logged);
  }
}

TEST(StandinFileDialogs, WrongRecordSizeAndDefaultExtension) {
  standin::Reset();
  wchar_t buffer[260] = {};
  OPENFILENAMEW dialog = Dialog(buffer, 259, 0);
  dialog.lStructSize = 76;  // the record of an older system
  // Queued once for two calls: the refused one must not use it up, or the second would find no
  // answer.
  ASSERT_TRUE(standin::ScriptAnswer(standin::Script::SaveFile, 0, "/tmp/kept"));
  EXPECT_FALSE(GetSaveFileNameW(&dialog));
  EXPECT_EQ(CommDlgExtendedError(), DWORD(CDERR_STRUCTSIZE));
  // The answer stays queued for a dialog that can show it; a typed name takes the default
  // extension.
  dialog.lStructSize = sizeof(OPENFILENAMEW);
  // Given without a dot; the dialog adds the dot itself when the chosen name has no extension.
  dialog.lpstrDefExt = L"tps";
  EXPECT_TRUE(GetSaveFileNameW(&dialog));
  EXPECT_EQ(std::wstring(buffer), L"/tmp/kept.tps");
  // The success also clears the CDERR_STRUCTSIZE left by the first call.
  EXPECT_EQ(CommDlgExtendedError(), 0u);
}

TEST(StandinFolderBrowser, ItemListsCarryThePathUntilFreed) {
  standin::Reset();
  BROWSEINFOA info{};
  info.lpszTitle = "Pick";
  info.ulFlags = BIF_NEWDIALOGSTYLE | BIF_EDITBOX;
  EXPECT_EQ(SHBrowseForFolderA(&info), nullptr);  // unscripted
  ASSERT_TRUE(standin::ScriptAnswer(standin::Script::Folder, 0, "/data/presets"));
  // This answer yields an item list that is not null but has no path, so a caller must check
  // SHGetPathFromIDListA as well as the returned pointer.
  ASSERT_TRUE(standin::ScriptAnswer(standin::Script::Folder, standin::kFolderWithoutPath, "Network"));
  // Answers are handed out in the order they were queued, so the three calls below get the path,
  // the list without one and the cancel.
  ASSERT_TRUE(standin::ScriptAnswer(standin::Script::Folder, 0, nullptr, true));
  PIDLIST_ABSOLUTE picked = SHBrowseForFolderA(&info);
  PIDLIST_ABSOLUTE virtualFolder = SHBrowseForFolderA(&info);
  EXPECT_EQ(SHBrowseForFolderA(&info), nullptr);  // cancelled
  ASSERT_NE(picked, nullptr);
  ASSERT_NE(virtualFolder, nullptr);
  char path[MAX_PATH] = "x";
  EXPECT_TRUE(SHGetPathFromIDListA(picked, path));
  EXPECT_STREQ(path, "/data/presets");
  EXPECT_FALSE(SHGetPathFromIDListA(virtualFolder, path));
  // A failed lookup empties the buffer, so the path from the previous lookup does not linger in
  // it.
  EXPECT_STREQ(path, "");
  CoTaskMemFree(picked);
  CoTaskMemFree(virtualFolder);
  EXPECT_FALSE(SHGetPathFromIDListA(picked, path));  // freed
  const std::vector<standin::Event> log = standin::TakeLog();
  ASSERT_EQ(log.size(), 4u);
  EXPECT_EQ(log[0].value, -1);
  EXPECT_EQ(log[1].text, "Pick");
  // The flags are logged in hexadecimal: BIF_NEWDIALOGSTYLE 0x40 plus BIF_EDITBOX 0x10 is 0x50.
  EXPECT_NE(log[1].detail.find("flags=0x50"), std::string::npos);
  EXPECT_EQ(log[3].value, 0);
}

// A nested OleInitialize returns S_FALSE, which is still a success and needs its own
// OleUninitialize. S_OK after two releases shows that the count went back to zero.
TEST(StandinFolderBrowser, OleInitialisationIsCounted) {
  standin::Reset();
  EXPECT_EQ(OleInitialize(nullptr), S_OK);
  EXPECT_EQ(OleInitialize(nullptr), S_FALSE);
  OleUninitialize();
  OleUninitialize();
  EXPECT_EQ(OleInitialize(nullptr), S_OK);
  OleUninitialize();
}

struct HookRecord {
  int initDialogs = 0;
  bool sawRecord = false;
  std::string title;
};
// Leads the callback to the running test's record, which lives on that test's stack; while it is
// null the hook does nothing.
HookRecord* gHook = nullptr;

// Acts just on WM_INITDIALOG, whose lParam is the caller's CHOOSECOLORA; finding 77 in lCustData
// proves it. The title is set and read back to show that the dialog is a window that keeps its
// text, and the registered message sends it the initial colour.
UINT_PTR CALLBACK Hook(HWND dialog, UINT message, WPARAM, LPARAM lParam) {
  if (message != WM_INITDIALOG || !gHook) return 0;
  ++gHook->initDialogs;
  const auto* chooser = reinterpret_cast<const CHOOSECOLORA*>(lParam);
  gHook->sawRecord = chooser && chooser->lCustData == 77;
  SetWindowTextA(dialog, "Pick a colour");
  SendMessageA(dialog, RegisterWindowMessageA("commdlg_SetRGBColor"), 0, LPARAM(chooser->rgbResult));
  char title[64] = {};
  GetWindowTextA(dialog, title, int(sizeof(title)));
  gHook->title = title;
  return 0;
}

TEST(StandinColorChooser, HookSeesTheDialogAndTheAnswerIsTheColour) {
  standin::Reset();
  HookRecord record;
  gHook = &record;
  COLORREF custom[16] = {};
  CHOOSECOLORA chooser{};
  chooser.lStructSize = sizeof(CHOOSECOLORA);
  chooser.rgbResult = RGB(1, 2, 3);
  chooser.lpCustColors = custom;
  chooser.Flags = CC_RGBINIT | CC_ENABLEHOOK;
  chooser.lCustData = 77;
  chooser.lpfnHook = Hook;

  EXPECT_FALSE(ChooseColorA(&chooser));  // unscripted: no dialog, no hook
  EXPECT_EQ(CommDlgExtendedError(), DWORD(CDERR_DIALOGFAILURE));
  EXPECT_EQ(record.initDialogs, 0);

  // The colour travels in the integer argument, where file and folder answers use the text.
  ASSERT_TRUE(standin::ScriptAnswer(standin::Script::Color, int(RGB(9, 8, 7))));
  EXPECT_TRUE(ChooseColorA(&chooser));
  EXPECT_EQ(chooser.rgbResult, RGB(9, 8, 7));
  EXPECT_EQ(record.initDialogs, 1);
  EXPECT_TRUE(record.sawRecord);
  EXPECT_EQ(record.title, "Pick a colour");

  ASSERT_TRUE(standin::ScriptAnswer(standin::Script::Color, 0, nullptr, true));
  EXPECT_FALSE(ChooseColorA(&chooser));
  EXPECT_EQ(CommDlgExtendedError(), 0u);  // a cancel is no error
  EXPECT_EQ(chooser.rgbResult, RGB(9, 8, 7));

  const std::vector<standin::Event> log = standin::TakeLog();
  // Taken before the call with the wrong record size below, so the three entries are the
  // unscripted call, the choice and the cancel.
  ASSERT_EQ(log.size(), 3u);
  EXPECT_EQ(log[1].text, "Pick a colour");
  // Colours are logged in hexadecimal with red in the lowest byte: RGB(1, 2, 3) is 0x030201,
  // printed as 30201. "shown" equals "initial" because the hook sends that same colour.
  EXPECT_EQ(log[1].detail, "initial=30201|shown=30201|chosen");
  // A cancel is -2 here, not 0 as in the other dialogs; 0 is also the colour black.
  EXPECT_EQ(log[2].value, -2);

  chooser.lStructSize = 40;
  EXPECT_FALSE(ChooseColorA(&chooser));
  EXPECT_EQ(CommDlgExtendedError(), DWORD(CDERR_STRUCTSIZE));
  // The record goes out of scope with this test, so the pointer is dropped first.
  gHook = nullptr;
}

// There is no drive column, since the drive comes back empty for each row; "C:" stays in the
// folder part.
struct SplitCase {
  const char* path;
  const char* dir;
  const char* name;
  const char* ext;
};

// The folder keeps its last separator, slash or backslash, and a dot counts as an extension just
// after that separator: "/a.b/noext" has none.
TEST(StandinPathSplitter, FolderNameAndExtension) {
  const SplitCase cases[] = {
      {"/data/presets/mine.tps", "/data/presets/", "mine", ".tps"},
      {"/data/presets/", "/data/presets/", "", ""},
      {"mine.tps", "", "mine", ".tps"},
      {"/a.b/noext", "/a.b/", "noext", ""},
      {"C:\\Users\\me\\x.tps", "C:\\Users\\me\\", "x", ".tps"},
      {"", "", "", ""},
  };
  for (const SplitCase& c : cases) {
    SCOPED_TRACE(c.path);
    // Starting from "?" shows that parts that are absent are written as empty strings, not
    // skipped.
    char drive[8] = "?", dir[64] = "?", name[64] = "?", ext[16] = "?";
    EXPECT_EQ(_splitpath_s(c.path, drive, sizeof(drive), dir, sizeof(dir), name, sizeof(name), ext, sizeof(ext)),
              0);
    EXPECT_STREQ(drive, "");
    EXPECT_STREQ(dir, c.dir);
    EXPECT_STREQ(name, c.name);
    EXPECT_STREQ(ext, c.ext);
  }
  char dir[4] = "?";
  // "/long/folder/" needs 14 bytes with its terminator and 4 are given; the part is emptied, not
  // cut short. Null with size 0 leaves a part out, whereas a buffer with size 0, as in the last
  // call, is an invalid argument.
  EXPECT_EQ(_splitpath_s("/long/folder/x", nullptr, 0, dir, sizeof(dir), nullptr, 0, nullptr, 0), ERANGE);
  EXPECT_STREQ(dir, "");
  EXPECT_EQ(_splitpath_s(nullptr, nullptr, 0, dir, sizeof(dir), nullptr, 0, nullptr, 0), EINVAL);
  EXPECT_EQ(_splitpath_s("/x", nullptr, 0, dir, 0, nullptr, 0, nullptr, 0), EINVAL);
}

}  // namespace
