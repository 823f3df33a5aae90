// The dialogs a person answers: open and save file, the folder browser, the colour chooser,
// and what they need around them (OLE, item lists, the run time's path splitter). Each
// takes the next scripted answer of its kind and logs what was asked; unscripted it fails
// as a dialog that cannot be shown does. No lock is held while a hook runs.
#include <cerrno>
#include <cstring>
#include <mutex>
#include <sstream>
#include <string>
#include <sys/stat.h>

#include "errors.h"
#include "state.h"
#include "utf8.h"
#include "window_system.h"

using namespace standin::detail;

namespace {

// Plays the system's dialogs from scripted answers: a call checks its structure, takes an answer,
// fills in the caller's result and adds an event to the log. The answers, the log, the item lists
// and the OLE count are shared by the process and reached through Locked, while the last dialog
// error and the open colour chooser belong to the calling thread. A folder pick needs two calls,
// one that returns a list and one that turns the list into a path, until CoTaskMemFree drops it.
thread_local DWORD dialogError = 0;

// What the colour chooser's dialog window was told by the hook.
struct ColorDialogRecord {
  // 0 until the message is registered; DialogProc then matches nothing.
  UINT setColorMessage = 0;
  bool colorSet = false;
  COLORREF shownColor = 0;
};
// Points at a record on ChooseColorA's stack, so it is set only around the hook call and cleared
// straight after.
thread_local ColorDialogRecord* openColorDialog = nullptr;

// Runs the body under the process lock and hands back its result. The mutex is not recursive, so a
// body must not call Locked again or anything else that takes this lock.
template <typename Body>
auto Locked(Body body) {
  ProcessState& state = Process();
  std::lock_guard<std::mutex> hold(state.lock);
  return body(state, Windows());
}

BOOL DialogFails(DWORD error) {
  dialogError = error;
  return FALSE;
}

std::string Narrow(LPCWSTR text) {
  std::string out;
  if (text) WideToUtf8Strict(text, &out);
  return out;
}

// The filter's pairs of description and pattern, "|" between the parts.
std::string DescribeFilter(LPCWSTR filter) {
  std::string out;
  // The filter is a run of 0-terminated strings closed by an empty one: "Text", "*.txt" and the
  // empty string give "Text|*.txt".
  for (LPCWSTR part = filter; part && *part; part += std::wcslen(part) + 1) {
    if (!out.empty()) out += "|";
    out += Narrow(part);
  }
  return out;
}

bool Exists(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0;
}

std::string FolderOf(const std::string& path) {
  const size_t slash = path.find_last_of("/\\");
  // "dir/a.txt" gives "dir", "/a.txt" keeps the root as "/", and a bare "a.txt" gives the working
  // folder.
  return slash == std::string::npos ? std::string(".") : path.substr(0, slash == 0 ? 1 : slash);
}

// A typed name without an extension takes the default one, as the dialog adds it.
std::string WithDefaultExtension(std::string path, LPCWSTR defaultExtension) {
  if (!defaultExtension || !*defaultExtension) return path;
  const size_t slash = path.find_last_of("/\\");
  const size_t dot = path.find_last_of('.');
  // Only a dot after the last separator counts as an extension: with the default "mid",
  // "v1.2/song" becomes "v1.2/song.mid", while "song.mid" stays as it is.
  if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) return path;
  return path + "." + Narrow(defaultExtension);
}

BOOL FileDialog(LPOPENFILENAMEW dialog, standin::Script kind, const char* name) {
  dialogError = 0;
  // A wrong structure size fails before an answer is taken, so the script does not move on and
  // nothing is logged.
  if (!dialog || dialog->lStructSize != sizeof(OPENFILENAMEW)) return DialogFails(CDERR_STRUCTSIZE);
  Answer answer;
  const bool answered = Locked([&](ProcessState&, WindowSystem& ws) { return ws.TakeAnswer(kind, &answer); });
  std::ostringstream detail;
  // Described before the answer is handled, because lpstrFile is also where the chosen path is
  // written.
  detail << "filter=" << DescribeFilter(dialog->lpstrFilter) << "|dir=" << Narrow(dialog->lpstrInitialDir)
         << "|file=" << Narrow(dialog->lpstrFile) << "|defext=" << Narrow(dialog->lpstrDefExt) << "|flags=0x"
         << std::hex << dialog->Flags;
  standin::Event event{name, "", detail.str(), 0};
  BOOL result = FALSE;
  // The logged value is 1 for a chosen file, 0 for a cancelled dialog and -1 for a failure.
  // Cancelling leaves dialogError at 0, which is how a caller tells it from a failure.
  if (!answered) {
    event.value = -1;
    dialogError = CDERR_DIALOGFAILURE;
  } else if (!answer.cancel) {
    const std::string path = WithDefaultExtension(answer.text, dialog->lpstrDefExt);
    std::wstring wide;
    Utf8ToWideStrict(path, &wide);
    event.text = path;
    if ((dialog->Flags & OFN_FILEMUSTEXIST) && !Exists(path)) {
      dialogError = FNERR_INVALIDFILENAME;
      event.value = -1;
    } else if ((dialog->Flags & OFN_PATHMUSTEXIST) && !Exists(FolderOf(path))) {
      dialogError = FNERR_INVALIDFILENAME;
      // nMaxFile counts the terminating 0, so a path of 9 units needs room for 10.
      event.value = -1;
    } else if (!dialog->lpstrFile || wide.size() + 1 > dialog->nMaxFile) {
      dialogError = FNERR_BUFFERTOOSMALL;
      event.value = -1;
    } else {
      std::wmemcpy(dialog->lpstrFile, wide.c_str(), wide.size() + 1);
      const size_t slash = wide.find_last_of(L"/\\");
      const size_t dot = wide.find_last_of(L'.');
      dialog->nFileOffset = WORD(slash == std::wstring::npos ? 0 : slash + 1);
      // For "C:\a\b.txt" the name starts at 5 and the extension at 7, just past the dot. With no
      // dot in the name, the extension offset points at the terminating 0.
      dialog->nFileExtension = WORD(dot == std::wstring::npos || dot < dialog->nFileOffset ? wide.size() : dot + 1);
      event.value = 1;
      result = TRUE;
    }
  }
  Locked([&](ProcessState&, WindowSystem& ws) {
    ws.log.push_back(event);
    return 0;
  });
  return result;
}

}  // namespace

namespace standin::detail {

// The dialog window the colour chooser's hook talks to: its title is the window text; the
// registered colour message is noted for the open chooser.
LRESULT CALLBACK DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  ColorDialogRecord* record = openColorDialog;
  if (record && record->setColorMessage && message == record->setColorMessage) {
    record->colorSet = true;
    record->shownColor = COLORREF(lParam);
    return 0;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

}  // namespace standin::detail

BOOL GetOpenFileNameW(LPOPENFILENAMEW dialog) { return FileDialog(dialog, standin::Script::OpenFile, "OpenFile"); }

BOOL GetSaveFileNameW(LPOPENFILENAMEW dialog) { return FileDialog(dialog, standin::Script::SaveFile, "SaveFile"); }

DWORD CommDlgExtendedError(void) { return dialogError; }

BOOL ChooseColorA(LPCHOOSECOLORA dialog) {
  dialogError = 0;
  if (!dialog || dialog->lStructSize != sizeof(CHOOSECOLORA)) return DialogFails(CDERR_STRUCTSIZE);
  Answer answer;
  const bool answered =
      Locked([&](ProcessState&, WindowSystem& ws) { return ws.TakeAnswer(standin::Script::Color, &answer); });
  std::ostringstream initial;
  // The caller's colour counts as the initial one only with CC_RGBINIT; otherwise black is logged.
  initial << std::hex << (dialog->Flags & CC_RGBINIT ? dialog->rgbResult : 0);
  standin::Event event{"Color", "", "", 0};
  if (!answered) {
    event.detail = "initial=" + initial.str() + "|unanswered";
    event.value = -1;
    Locked([&](ProcessState&, WindowSystem& ws) {
      ws.log.push_back(event);
      return 0;
    });
    return DialogFails(CDERR_DIALOGFAILURE);
  }
  // The dialog is shown: its hook sees WM_INITDIALOG with the record.
  ColorDialogRecord record;
  // Registering the same string gives the same number, so a hook that registers this name sends
  // the message DialogProc looks for.
  record.setColorMessage = RegisterWindowMessageA("commdlg_SetRGBColor");
  if ((dialog->Flags & CC_ENABLEHOOK) && dialog->lpfnHook) {
    HWND window = CreateWindowExA(0, "#32770", "Color", WS_POPUP, 0, 0, 0, 0, dialog->hwndOwner, nullptr,
                                  nullptr, nullptr);
    if (window) {
      // The hook may send the colour message to the window while it runs; DialogProc finds the
      // record through this pointer. The process lock is not held here, so the hook can call back
      // into the window functions.
      openColorDialog = &record;
      dialog->lpfnHook(window, WM_INITDIALOG, 0, reinterpret_cast<LPARAM>(dialog));
      openColorDialog = nullptr;
      char title[256] = {};
      // Read after the hook and before the window goes, so the log shows a title the hook has set.
      GetWindowTextA(window, title, int(sizeof(title)));
      event.text = title;
      DestroyWindow(window);
    }
  }
  std::ostringstream detail;
  detail << "initial=" << initial.str();
  if (record.colorSet) detail << "|shown=" << std::hex << record.shownColor;
  const BOOL result = answer.cancel ? FALSE : TRUE;
  // A cancelled chooser leaves the caller's colour untouched.
  if (result) dialog->rgbResult = COLORREF(answer.value);
  detail << (result ? "|chosen" : "|cancelled");
  event.detail = detail.str();
  // Cancelling is logged as -2 because 0 is a valid colour, black; -1 already means unanswered.
  event.value = result ? long(answer.value) : -2;
  Locked([&](ProcessState&, WindowSystem& ws) {
    ws.log.push_back(event);
    return 0;
  });
  return result;
}

PIDLIST_ABSOLUTE SHBrowseForFolderA(LPBROWSEINFOA info) {
  if (!info) return nullptr;
  return Locked([&](ProcessState&, WindowSystem& ws) -> PIDLIST_ABSOLUTE {
    Answer answer;
    const bool answered = ws.TakeAnswer(standin::Script::Folder, &answer);
    std::ostringstream detail;
    detail << "flags=0x" << std::hex << info->ulFlags << "|ole=" << std::dec << ws.oleCount;
    standin::Event event{"Folder", info->lpszTitle ? info->lpszTitle : "", detail.str(), 0};
    PIDLIST_ABSOLUTE list = nullptr;
    if (!answered) {
      event.value = -1;
    } else if (!answer.cancel) {
      // The list handed out is a key into itemLists, not memory to read; each pick moves the
      // counter on by 4 and uses the new value.
      const uintptr_t handle = ws.nextInputHandle += 4;
      // An empty text marks a pick that has no path, which SHGetPathFromIDListA then refuses.
      ws.itemLists[handle] = answer.value == standin::kFolderWithoutPath ? std::string() : answer.text;
      list = reinterpret_cast<PIDLIST_ABSOLUTE>(handle);
      event.detail += "|picked=" + answer.text;
      event.value = 1;
    }
    ws.log.push_back(event);
    return list;
  });
}

BOOL SHGetPathFromIDListA(PCIDLIST_ABSOLUTE list, LPSTR path) {
  return Locked([&](ProcessState&, WindowSystem& ws) -> BOOL {
    // Cleared first, so a failed call leaves an empty string.
    if (path) path[0] = 0;
    auto it = ws.itemLists.find(reinterpret_cast<uintptr_t>(list));
    if (it == ws.itemLists.end() || it->second.empty() || !path) return FALSE;
    // MAX_PATH includes the terminating 0, so with its 260 the longest path is 259 bytes.
    if (it->second.size() >= MAX_PATH) return FALSE;
    std::memcpy(path, it->second.c_str(), it->second.size() + 1);
    return TRUE;
  });
}

void CoTaskMemFree(LPVOID memory) {
  // Freeing a list that is not in the map changes nothing.
  Locked([&](ProcessState&, WindowSystem& ws) { return ws.itemLists.erase(reinterpret_cast<uintptr_t>(memory)); });
}

HRESULT OleInitialize(LPVOID) {
  // The first call gives S_OK and a nested one S_FALSE; both count and need their own
  // OleUninitialize.
  return Locked([&](ProcessState&, WindowSystem& ws) { return ++ws.oleCount == 1 ? S_OK : S_FALSE; });
}

void OleUninitialize(void) {
  // The count stops at 0 when there are more calls to close than to open.
  Locked([&](ProcessState&, WindowSystem& ws) { return ws.oleCount > 0 ? --ws.oleCount : 0; });
}

int _splitpath_s(const char* path, char* drive, size_t driveSize, char* dir, size_t dirSize, char* name,
                 size_t nameSize, char* ext, size_t extSize) {
  auto clear = [&]() {
    if (drive && driveSize) drive[0] = 0;
    if (dir && dirSize) dir[0] = 0;
    if (name && nameSize) name[0] = 0;
    if (ext && extSize) ext[0] = 0;
  };
  // A buffer and its size must be given together or left out together; a null buffer with size 0
  // skips that part.
  const bool badPair = (!drive && driveSize) || (drive && !driveSize) || (!dir && dirSize) || (dir && !dirSize) ||
                       (!name && nameSize) || (name && !nameSize) || (!ext && extSize) || (ext && !extSize);
  if (!path || badPair) {
    clear();
    return EINVAL;
  }
  const std::string full = path;
  const size_t slash = full.find_last_of("/\\");
  const size_t folderEnd = slash == std::string::npos ? 0 : slash + 1;
  const size_t dot = full.find_last_of('.');
  // A dot inside the folder part is no extension: "dir.d/name" has none, while "a/b.tar.gz" splits
  // into "a/", "b.tar" and ".gz".
  const size_t nameEnd = dot == std::string::npos || dot < folderEnd ? full.size() : dot;
  auto put = [](char* out, size_t size, const std::string& part) {
    if (!out) return true;
    if (part.size() + 1 > size) return false;
    std::memcpy(out, part.c_str(), part.size() + 1);
    return true;
  };
  // The drive part is left empty and a drive letter stays in the folder: "C:\x\y.wav" gives
  // "C:\x\", "y" and ".wav".
  if (!put(drive, driveSize, "") || !put(dir, dirSize, full.substr(0, folderEnd)) ||
      !put(name, nameSize, full.substr(folderEnd, nameEnd - folderEnd)) ||
      !put(ext, extSize, full.substr(nameEnd))) {
    // Parts already written are cleared too, so a caller never sees half a split.
    clear();
    return ERANGE;
  }
  return 0;
}
