// SHGetFolderPathW over temporary HOME and XDG folders (never the real home).
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "standin_test_support.h"

namespace {

using standin_test::ScopedEnv;
using standin_test::StandinTest;
using standin_test::TempFolder;

// These tests call SHGetFolderPathW with HOME, XDG_DATA_HOME and XDG_DATA_DIRS under their control
// and check the result, the path and what exists on disk afterwards. The fixture points HOME at a
// temporary folder and unsets both XDG variables, and a test lays its own ScopedEnv over that
// where it needs other values. Query makes the call and converts the path to UTF-8, and Expand
// turns the placeholders of the case table into real paths. IsFolder uses stat, which follows
// links, so a folder reached through a link counts too.
bool IsFolder(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// Replaces "$HOME" and "$DATA" with the test's folders.
std::string Expand(std::string text, const std::string& home, const std::string& data) {
  // The first element spells out its pair type because the type of the list is deduced from it;
  // the second can then be plain braces.
  for (auto [key, value] : {std::pair<std::string, std::string>{"$HOME", home}, {"$DATA", data}}) {
    // Each search starts again at the front, so the loop ends only if the value doesn't contain
    // its own key. With data at /tmp/d, "$DATA:/usr/share" becomes "/tmp/d:/usr/share".
    for (size_t at = text.find(key); at != std::string::npos; at = text.find(key))
      text.replace(at, key.size(), value);
  }
  return text;
}

class standin_ShellFolders : public StandinTest {
 protected:
  // The path as UTF-8, or the result with an output that must be empty.
  HRESULT Query(int csidl, std::string* path) {
    wchar_t buffer[MAX_PATH];
    // The filler means that the empty path expected of a failed query has to be written by the
    // call itself.
    std::fill(std::begin(buffer), std::end(buffer), L'x');
    HRESULT result = SHGetFolderPathW(nullptr, csidl, nullptr, SHGFP_TYPE_CURRENT, buffer);
    // UTF-8 needs at most four bytes for a character, so four times the wide length holds any path
    // that fits the buffer.
    char utf8[4 * MAX_PATH];
    utf8[0] = '\0';
    if (buffer[0] != L'\0')
      WideCharToMultiByte(CP_UTF8, 0, buffer, -1, utf8, sizeof(utf8), nullptr, nullptr);
    *path = utf8;
    return result;
  }

  // The folders come before the variables because homeVariable_ is initialised from home_. Members
  // are destroyed in reverse, so the environment overrides end before the folders do.
  TempFolder home_;
  TempFolder data_;
  ScopedEnv homeVariable_{"HOME", home_.path().c_str()};
  // Unset, so that settings of the account running the tests can't change the results.
  ScopedEnv dataHome_{"XDG_DATA_HOME", nullptr};
  ScopedEnv dataDirs_{"XDG_DATA_DIRS", nullptr};
};

TEST_F(standin_ShellFolders, FoldersFollowTheEnvironment) {
  ASSERT_FALSE(home_.path().empty());
  ASSERT_FALSE(data_.path().empty());
  // 300 characters exceed MAX_PATH, which is 260, whatever the temporary folder is called. The
  // string must outlive the table, which keeps a pointer into it.
  const std::string tooLong = "$DATA/" + std::string(300, 'x');
  // The cases share the two temporary folders and run in order, so what one makes is there for the
  // next. The missing desktop must therefore come before the case that makes $HOME/Desktop.
  const struct {
    const char* label;
    const char* dataHome;  // nullptr: unset
    const char* dataDirs;
    const char* makeFolder;  // made before the query
    int csidl;
    HRESULT result;
    std::string expected;
  } cases[] = {
      {"data home from XDG_DATA_HOME", "$DATA", nullptr, nullptr, CSIDL_LOCAL_APPDATA, S_OK,
       "$DATA"},
      {"trailing separator dropped", "$DATA/", nullptr, nullptr, CSIDL_LOCAL_APPDATA, S_OK,
       "$DATA"},
      {"data home falls back to HOME", nullptr, nullptr, "$HOME/.local/share", CSIDL_LOCAL_APPDATA,
       S_OK, "$HOME/.local/share"},
      {"relative XDG_DATA_HOME ignored", "relative/data", nullptr, "$HOME/.local/share",
       CSIDL_LOCAL_APPDATA, S_OK, "$HOME/.local/share"},
      {"missing folder", "$DATA/missing", nullptr, nullptr, CSIDL_LOCAL_APPDATA, E_FAIL, ""},
      {"missing folder created on request", "$DATA/new/deeper", nullptr, nullptr,
       CSIDL_LOCAL_APPDATA | CSIDL_FLAG_CREATE, S_OK, "$DATA/new/deeper"},
      {"missing folder named, not made, unverified", "$DATA/unverified", nullptr, nullptr,
       CSIDL_LOCAL_APPDATA | CSIDL_FLAG_DONT_VERIFY, S_OK, "$DATA/unverified"},
      {"too long, even on request", tooLong.c_str(), nullptr, nullptr,
       CSIDL_LOCAL_APPDATA | CSIDL_FLAG_CREATE, E_FAIL, ""},
      {"common data from the first XDG_DATA_DIRS entry", nullptr, "$DATA:/usr/share", nullptr,
       CSIDL_COMMON_APPDATA, S_OK, "$DATA"},
      {"documents", nullptr, nullptr, "$HOME/Documents", CSIDL_PERSONAL, S_OK, "$HOME/Documents"},
      {"desktop missing", nullptr, nullptr, nullptr, CSIDL_DESKTOP, E_FAIL, ""},
      {"desktop", nullptr, nullptr, "$HOME/Desktop", CSIDL_DESKTOP, S_OK, "$HOME/Desktop"},
      {"profile", nullptr, nullptr, nullptr, CSIDL_PROFILE, S_OK, "$HOME"},
      {"unknown folder", "$DATA", nullptr, nullptr, 0x001a, E_INVALIDARG, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    auto expand = [&](const std::string& text) { return Expand(text, home_.path(), data_.path()); };
    // The expanded strings are locals declared ahead of the overrides, so the pointers handed over
    // stay valid for the whole round.
    std::string dataHome = c.dataHome ? expand(c.dataHome) : "";
    std::string dataDirs = c.dataDirs ? expand(c.dataDirs) : "";
    // A null pointer unsets the variable, which is a different case from setting it to an empty
    // string.
    ScopedEnv homeOverride("XDG_DATA_HOME", c.dataHome ? dataHome.c_str() : nullptr);
    ScopedEnv dirsOverride("XDG_DATA_DIRS", c.dataDirs ? dataDirs.c_str() : nullptr);
    if (c.makeFolder) {
      std::string folder = expand(c.makeFolder);
      // mkdir makes one level at a time, so the parent goes first: $HOME/.local, then
      // $HOME/.local/share. Results are ignored because either may exist already, as $HOME does
      // for $HOME/Documents.
      mkdir(folder.substr(0, folder.rfind('/')).c_str(), 0777);
      mkdir(folder.c_str(), 0777);
    }
    std::string path;
    EXPECT_EQ(c.result, Query(c.csidl, &path));
    EXPECT_EQ(expand(c.expected), path);
    if (c.result == S_OK) {
      // A successful query must name an existing folder, unless verification was switched off:
      // then $DATA/unverified is named and must not have been made.
      EXPECT_EQ(IsFolder(path), (c.csidl & CSIDL_FLAG_DONT_VERIFY) == 0);
    }
  }
  EXPECT_FALSE(IsFolder(Expand(tooLong, home_.path(), data_.path())))
      << "nothing made for a failure";
}

// What a query with CSIDL_FLAG_CREATE makes is the owner's only, as the XDG base-directory
// rules have a missing data folder made, whatever the umask lets through; folders that were
// there keep their modes.
TEST_F(standin_ShellFolders, FoldersMadeOnRequestAreTheOwnersOnly) {
  // With a umask of 0 nothing is filtered out, so a folder asked for with 0777 would really get
  // it, and the 0700 expected below can only come from the call's own choice.
  const mode_t umaskBefore = umask(0);
  // Gives the existing folder a known mode that differs from 0700, so a change to it would be
  // noticed.
  ASSERT_EQ(chmod(home_.path().c_str(), 0755), 0);
  std::string path;
  const HRESULT result = Query(CSIDL_LOCAL_APPDATA | CSIDL_FLAG_CREATE, &path);
  // The umask belongs to the whole process, so it is put back before the first assertion that
  // could leave the test.
  umask(umaskBefore);
  ASSERT_EQ(S_OK, result);
  EXPECT_EQ(home_.path() + "/.local/share", path);
  auto modeOf = [](const std::string& folder) {
    struct stat info {};
    // The mask drops the file type and keeps the permission, set-id and sticky bits. A missing
    // folder gives 0, which matches none of the expected modes.
    return stat(folder.c_str(), &info) == 0 ? info.st_mode & 07777 : 0u;
  };
  EXPECT_EQ(0700u, modeOf(home_.path() + "/.local"));
  EXPECT_EQ(0700u, modeOf(home_.path() + "/.local/share"));
  EXPECT_EQ(0755u, modeOf(home_.path()));
}

// A data folder whose path goes through a link another user planted in a shared folder
// (world-writable and sticky, as /tmp) is not made on request, wherever the link stands in
// the path and also through a link of the user's own: the query fails and nothing appears
// in the link's target. A link of the user's own there is followed.
TEST_F(standin_ShellFolders, NoFolderIsMadeThroughALinkAnotherUserPlantedInASharedFolder) {
  if (geteuid() != 0) GTEST_SKIP() << "links of other users can only be made by the administrator";
  const std::string shared = data_ / "shared";
  const std::string target = data_ / "target";
  ASSERT_EQ(mkdir(shared.c_str(), 0700), 0);
  // mkdir's mode is cut by the umask, so the sticky and world-writable bits are set by a separate
  // chmod.
  ASSERT_EQ(chmod(shared.c_str(), 01777), 0);
  ASSERT_EQ(mkdir(target.c_str(), 0700), 0);
  ASSERT_EQ(symlink(target.c_str(), (shared + "/planted").c_str()), 0);
  // lchown changes the link itself and not the folder it points to, so target stays with the user
  // running the test.
  ASSERT_EQ(lchown((shared + "/planted").c_str(), 65534, 65534), 0);
  ASSERT_EQ(symlink(target.c_str(), (shared + "/own").c_str()), 0);
  // This link is the user's own and stands in a private folder, but it leads on to the planted
  // one: checking just the first link in a path would miss it.
  ASSERT_EQ(symlink((shared + "/planted").c_str(), (home_ / "mine").c_str()), 0);
  // The successful case has to be last, because it makes target/share, and the failing cases check
  // that this folder is absent.
  const struct {
    std::string dataHome;
    HRESULT result;
  } cases[] = {
      {shared + "/planted/share", E_FAIL},
      {shared + "/planted/share/deeper", E_FAIL},
      {home_ / "mine/share", E_FAIL},
      {shared + "/own/share", S_OK},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.dataHome);
    ScopedEnv dataHome("XDG_DATA_HOME", c.dataHome.c_str());
    std::string path;
    EXPECT_EQ(c.result, Query(CSIDL_LOCAL_APPDATA | CSIDL_FLAG_CREATE, &path));
    EXPECT_EQ(c.result == S_OK, IsFolder(target + "/share"));
  }
}

TEST_F(standin_ShellFolders, WithoutHomeTheHomeFoldersFail) {
  ScopedEnv noHome("HOME", nullptr);
  // The fixture leaves XDG_DATA_HOME unset, so without HOME even the local data folder has nothing
  // to be built from.
  for (int csidl : {CSIDL_LOCAL_APPDATA, CSIDL_PERSONAL, CSIDL_DESKTOP, CSIDL_PROFILE}) {
    SCOPED_TRACE(csidl);
    std::string path;
    // CSIDL_FLAG_CREATE is added to show that a missing base is an error and not something to be
    // made.
    EXPECT_EQ(E_FAIL, Query(csidl | CSIDL_FLAG_CREATE, &path));
    EXPECT_EQ("", path);
  }
}

TEST_F(standin_ShellFolders, CommonDataDefault) {
  std::string path;
  HRESULT result = Query(CSIDL_COMMON_APPDATA, &path);
  // Whether the default folder exists depends on the machine, so the expected result is chosen
  // from what is on disk.
  if (IsFolder("/usr/local/share")) {
    EXPECT_EQ(S_OK, result);
    EXPECT_EQ("/usr/local/share", path);
  } else {
    EXPECT_EQ(E_FAIL, result);
  }
}

TEST_F(standin_ShellFolders, BadArguments) {
  wchar_t buffer[MAX_PATH];
  int token = 0;
  EXPECT_EQ(E_INVALIDARG,
            SHGetFolderPathW(nullptr, CSIDL_PROFILE, nullptr, SHGFP_TYPE_CURRENT, nullptr));
  EXPECT_EQ(E_INVALIDARG,
            SHGetFolderPathW(nullptr, CSIDL_PROFILE, &token, SHGFP_TYPE_CURRENT, buffer));
  // The buffer was not initialised here, so the refused call must have written the terminator
  // itself.
  EXPECT_EQ(L'\0', buffer[0]);
  EXPECT_EQ(E_INVALIDARG, SHGetFolderPathW(nullptr, CSIDL_PROFILE, nullptr, 7, buffer));
}

}  // namespace
