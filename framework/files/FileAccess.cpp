#include "framework/files/FileAccess.h"

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "framework/TextBuffer.h"

#ifdef _WIN32
#include <sys/stat.h>
#include <sys/types.h>

#include "framework/TextConversion.h"
#include "platform/win32.h"
#else
#include <errno.h>
#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <time.h>
#include <unistd.h>

#include "platform/posix/path_walk.h"
#endif

namespace {

// Bytes of the target's name that start the name of a save's temporary file.
constexpr int kMaxPartialStemBytes = 64;
// The unique part of a save's temporary file on POSIX systems: random letters and digits.
constexpr int kPartialUniqueLetters = 6;
// The unique part of one on Windows: the process's and thread's numbers and a try count.
constexpr const char* kPartialUniqueNumbers = "%lx-%lx-%x";
// Numbers in that part, and the most hexadecimal digits of each.
constexpr int kPartialUniqueNumberCount = 3;
constexpr int kMaxPartialNumberDigits = 16;
// Names tried for a save's temporary file.
constexpr unsigned kMaxPartialFileTries = 100;

#ifdef _WIN32
// The path as UTF-16, with room for twice its length plus one characters.
bool WidePath(const char* utf8Path, plugfw::TypedBuffer<wchar_t>& wide) {
  if (!utf8Path) return false;
  const int capacity = static_cast<int>(std::strlen(utf8Path)) * 2 + 1;
  wide.Resize(capacity);
  if (wide.GetSize() != capacity) return false;
  const int written = plugfw::Utf8ToWide(wide.Get(), utf8Path, capacity);
  return written > 0 && written <= capacity && wide.Get()[0] != 0;
}

// Largest count one ReadFile or WriteFile call is given.
constexpr int64_t kMaxTransfer = 1 << 30;
// The longest unique part of a save's temporary file.
constexpr int kMaxPartialUniqueBytes = 64;

// An open file handle, closed when the object goes.
class SystemFile {
 public:
  SystemFile() = default;
  ~SystemFile() { Close(); }
  SystemFile(const SystemFile&) = delete;
  SystemFile& operator=(const SystemFile&) = delete;

  // Opens the file at the path for reading; false unless it is a regular disk file.
  bool OpenForReading(const char* utf8Path) {
    Open(utf8Path, GENERIC_READ, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL);
    return IsRegular();
  }
  // Opens whatever is at the path without reading or writing it (a folder too).
  bool OpenToInspect(const char* utf8Path) {
    return Open(utf8Path, 0, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS);
  }
  // Creates a new regular file at the path for writing; false when anything is there.
  bool CreateForWriting(const char* utf8Path) {
    Open(utf8Path, GENERIC_WRITE, CREATE_NEW, FILE_ATTRIBUTE_NORMAL);
    return IsRegular();
  }
  bool IsRegular() const {
    BY_HANDLE_FILE_INFORMATION info;
    if (mHandle == INVALID_HANDLE_VALUE || GetFileType(mHandle) != FILE_TYPE_DISK) return false;
    if (!GetFileInformationByHandle(mHandle, &info)) return false;
    return (info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) == 0;
  }
  // The size the file tells; -1 when it tells none.
  int64_t Size() const {
    LARGE_INTEGER size;
    if (mHandle == INVALID_HANDLE_VALUE || !GetFileSizeEx(mHandle, &size)) return -1;
    return size.QuadPart;
  }
  // Bytes read (0 at the end of the file), -1 on an error.
  int64_t Read(void* data, int64_t count) {
    DWORD got = 0;
    const DWORD asked = static_cast<DWORD>(count < kMaxTransfer ? count : kMaxTransfer);
    if (!ReadFile(mHandle, data, asked, &got, nullptr)) return -1;
    return got;
  }
  // Writes at the offset; false on failure.
  bool WriteAt(uint64_t offset, const void* data, size_t count) {
    LARGE_INTEGER position;
    position.QuadPart = static_cast<LONGLONG>(offset);
    return SetFilePointerEx(mHandle, position, nullptr, FILE_BEGIN) != 0 && WriteAll(data, count);
  }
  // Bytes read from the offset, -1 on an error.
  int64_t ReadAt(uint64_t offset, void* data, size_t count) {
    LARGE_INTEGER position;
    position.QuadPart = static_cast<LONGLONG>(offset);
    if (!SetFilePointerEx(mHandle, position, nullptr, FILE_BEGIN)) return -1;
    return Read(data, static_cast<int64_t>(count));
  }
  bool WriteAll(const void* data, size_t count) {
    const char* next = static_cast<const char*>(data);
    while (count > 0) {
      DWORD written = 0;
      const size_t most = static_cast<size_t>(kMaxTransfer);
      const DWORD asked = static_cast<DWORD>(count < most ? count : most);
      if (!WriteFile(mHandle, next, asked, &written, nullptr) || written == 0) return false;
      next += written;
      count -= written;
    }
    return true;
  }
  // A new file takes its folder's access rules: there are no mode bits to carry over.
  bool TakePermissions(unsigned) { return true; }
  // Whether the file was marked read-only.
  bool IsReadOnly() const {
    BY_HANDLE_FILE_INFORMATION info;
    if (mHandle == INVALID_HANDLE_VALUE || !GetFileInformationByHandle(mHandle, &info)) return false;
    return (info.dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0;
  }
  bool Sync() { return FlushFileBuffers(mHandle) != 0; }
  bool Close() {
    if (mHandle == INVALID_HANDLE_VALUE) return false;
    const bool closed = CloseHandle(mHandle) != 0;
    mHandle = INVALID_HANDLE_VALUE;
    return closed;
  }

 private:
  bool Open(const char* utf8Path, DWORD access, DWORD disposition, DWORD flags) {
    Close();
    plugfw::TypedBuffer<wchar_t> wide;
    if (!WidePath(utf8Path, wide)) return false;
    const DWORD share = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
    mHandle = CreateFileW(wide.Get(), access, share, nullptr, disposition, flags, nullptr);
    return mHandle != INVALID_HANDLE_VALUE;
  }

  HANDLE mHandle = INVALID_HANDLE_VALUE;
};
#else
// Largest process status text read, for the file creation mask.
constexpr int kMaxStatusBytes = 16 * 1024;
// The extended attributes that hold a file's access list (POSIX ACL) and a folder's default
// list (what a new file in it takes), and the largest read.
constexpr const char* kAccessListAttribute = "system.posix_acl_access";
constexpr const char* kDefaultListAttribute = "system.posix_acl_default";
constexpr int kMaxAccessListBytes = 64 * 1024;

// An open file descriptor, closed when the object goes.
class SystemFile {
 public:
  SystemFile() = default;
  ~SystemFile() { Close(); }
  SystemFile(const SystemFile&) = delete;
  SystemFile& operator=(const SystemFile&) = delete;

  // Opens the file at the path for reading; false unless it is a regular file. The open
  // does not wait for a FIFO's writer or a device, and the type is that of what was
  // opened.
  bool OpenForReading(const char* utf8Path) {
    Close();
    mFd = open(utf8Path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    return IsRegular();
  }
  // Takes over a descriptor open for writing.
  bool Adopt(int fd) {
    Close();
    mFd = fd;
    return IsRegular();
  }
  bool IsRegular() const {
    struct stat info;
    return mFd >= 0 && fstat(mFd, &info) == 0 && S_ISREG(info.st_mode);
  }
  // The size the file tells; -1 when it tells none.
  int64_t Size() const {
    struct stat info;
    if (mFd < 0 || fstat(mFd, &info) != 0) return -1;
    return static_cast<int64_t>(info.st_size);
  }
  // Bytes read (0 at the end of the file), -1 on an error.
  int64_t Read(void* data, int64_t count) {
    for (;;) {
      const ssize_t got = read(mFd, data, static_cast<size_t>(count));
      if (got >= 0 || errno != EINTR) return got;
    }
  }
  // Writes at the offset; false on failure (errno telling why).
  bool WriteAt(uint64_t offset, const void* data, size_t count) {
    const char* next = static_cast<const char*>(data);
    while (count > 0) {
      const ssize_t written = pwrite(mFd, next, count, static_cast<off_t>(offset));
      if (written < 0 && errno == EINTR) continue;
      if (written <= 0) return false;
      next += written;
      offset += static_cast<uint64_t>(written);
      count -= static_cast<size_t>(written);
    }
    return true;
  }
  // Bytes read from the offset, -1 on an error.
  int64_t ReadAt(uint64_t offset, void* data, size_t count) {
    for (;;) {
      const ssize_t got = pread(mFd, data, count, static_cast<off_t>(offset));
      if (got >= 0 || errno != EINTR) return got;
    }
  }
  bool WriteAll(const void* data, size_t count) {
    const char* next = static_cast<const char*>(data);
    while (count > 0) {
      const ssize_t written = write(mFd, next, count);
      if (written < 0 && errno == EINTR) continue;
      if (written <= 0) return false;
      next += written;
      count -= static_cast<size_t>(written);
    }
    return true;
  }
  // Gives the file the permissions. A volume that keeps none (FAT refuses the change or
  // does not support it) leaves the file as the volume makes it, no wider than the
  // owner-only mode it was created with where modes exist: that does not fail a save.
  bool TakePermissions(unsigned permissions) {
    if (fchmod(mFd, static_cast<mode_t>(permissions)) == 0) return true;
    return errno == EPERM || errno == ENOSYS || errno == EOPNOTSUPP || errno == ENOTSUP;
  }
  // Gives the file the user (or, with kGroup, the group) of that number where the saver may:
  // the administrator any, a user their own number and a group they are in. kNotKept where
  // the saver may not or the volume keeps no owners, which does not fail a save.
  enum class Taken { kKept, kNotKept, kFailed };
  enum class Who { kUser, kGroup };
  Taken TakeOwner(Who who, unsigned id) {
    struct stat info;
    if (fstat(mFd, &info) != 0) return Taken::kFailed;
    if ((who == Who::kUser ? info.st_uid : info.st_gid) == id) return Taken::kKept;
    const int changed = who == Who::kUser ? fchown(mFd, static_cast<uid_t>(id), static_cast<gid_t>(-1))
                                          : fchown(mFd, static_cast<uid_t>(-1), static_cast<gid_t>(id));
    if (changed == 0) return Taken::kKept;
    const bool refused = errno == EPERM || errno == EINVAL || errno == ENOSYS || IsUnsupported(errno);
    return refused ? Taken::kNotKept : Taken::kFailed;
  }
  // Gives the file the access list (the bytes of the system's attribute); kNotKept on a volume
  // that keeps none.
  Taken TakeAccessList(const void* bytes, size_t size) {
    if (fsetxattr(mFd, kAccessListAttribute, bytes, size, 0) == 0) return Taken::kKept;
    return IsUnsupported(errno) ? Taken::kNotKept : Taken::kFailed;
  }
  // Takes away any access list the file got from its folder's default list; false on failure.
  bool DropAccessList() {
    return fremovexattr(mFd, kAccessListAttribute) == 0 || errno == ENODATA || IsUnsupported(errno);
  }
  static bool IsUnsupported(int error) { return error == EOPNOTSUPP || error == ENOTSUP; }
  bool Stat(struct stat& info) const { return fstat(mFd, &info) == 0; }
  bool Sync() { return fsync(mFd) == 0; }
  bool Close() {
    if (mFd < 0) return false;
    const bool closed = close(mFd) == 0;
    mFd = -1;
    return closed;
  }

 private:
  int mFd = -1;
};

// The permissions a file the process creates gets: what the creation mask leaves of
// read and write for all. Owner-only when the mask cannot be read (it is read from the
// system rather than set and set back, which would change it for the other threads).
unsigned NewFilePermissions() {
  constexpr unsigned kOwnerOnly = 0600;
  plugfw::HeapBuffer status;
  if (!ReadRegularFile("/proc/self/status", kMaxStatusBytes, status)) return kOwnerOnly;
  const char* line = std::strstr(static_cast<const char*>(status.Get()), "\nUmask:");
  if (!line) return kOwnerOnly;
  char* end = nullptr;
  const unsigned long mask = std::strtoul(line + std::strlen("\nUmask:"), &end, 8);
  if (end == line + std::strlen("\nUmask:")) return kOwnerOnly;
  return 0666u & ~static_cast<unsigned>(mask);
}
#endif

// Where a save goes and what is there now. On POSIX systems the target is its name in the
// folder its path led to, held open: what the save looks at, makes and renames is there,
// whatever is renamed or swapped for a link meanwhile.
struct SaveTarget {
#ifdef _WIN32
  plugfw::TextBuffer path;
#else
  path_walk::End end;
#endif
  bool exists = false;
  bool regular = false;
  bool writable = true;
  unsigned permissions = 0;
#ifndef _WIN32
  // The regular file the save looked at, and what its saver might do with it.
  struct stat seen {};
  unsigned saverAccess = 0;
#endif
};

bool IsSeparator(char c) {
#ifdef _WIN32
  return c == '/' || c == '\\';
#else
  return c == '/';
#endif
}

// The start of the file name in the path.
const char* FileNameOf(const char* path) {
  const char* name = path;
  for (const char* c = path; *c; ++c) {
    if (IsSeparator(*c)) name = c + 1;
  }
  return name;
}

// Appends the first length bytes of the text (none for 0).
bool AppendBytes(plugfw::TextBuffer& buffer, const char* text, int length) {
  return length <= 0 || buffer.Append(text, length);
}

// The name (or path) of a save's temporary file up to its unique part: the target's
// folder, if the target is a path, a dot and the start of the target's name (cut at a
// character boundary, so that the whole name stays far within any system's limit for a
// name whatever the target's length).
bool PartialFileStem(const char* targetPath, plugfw::TextBuffer& stem) {
  const char* name = FileNameOf(targetPath);
  int length = static_cast<int>(std::strlen(name));
  if (length > kMaxPartialStemBytes) {
    length = kMaxPartialStemBytes;
    while (length > 0 && (static_cast<unsigned char>(name[length]) & 0xC0) == 0x80) --length;
  }
  return stem.Set("") && AppendBytes(stem, targetPath, static_cast<int>(name - targetPath)) &&
         stem.Append(".") && AppendBytes(stem, name, length);
}

bool IsAsciiLetterOrDigit(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool IsHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); }

// Whether the bytes are a POSIX save's unique part: kPartialUniqueLetters letters or digits.
bool IsUniqueLetters(const char* text, int length) {
  if (length != kPartialUniqueLetters) return false;
  for (int i = 0; i < length; ++i) {
    if (!IsAsciiLetterOrDigit(text[i])) return false;
  }
  return true;
}

// Whether the bytes are what kPartialUniqueNumbers makes: hexadecimal numbers joined by '-'.
bool IsUniqueNumbers(const char* text, int length) {
  int numbers = 1;
  int digits = 0;
  for (int i = 0; i < length; ++i) {
    if (text[i] == '-') {
      if (digits == 0) return false;
      ++numbers;
      digits = 0;
      continue;
    }
    if (!IsHexDigit(text[i]) || ++digits > kMaxPartialNumberDigits) return false;
  }
  return digits > 0 && numbers == kPartialUniqueNumberCount;
}

SaveStepHook gSaveStepHook = nullptr;
void* gSaveStepContext = nullptr;

void ReachStep(SaveStep step) {
  if (gSaveStepHook) gSaveStepHook(step, gSaveStepContext);
}

#ifdef _WIN32
void RemoveFileAt(const char* utf8Path) {
  plugfw::TypedBuffer<wchar_t> widePath;
  if (WidePath(utf8Path, widePath)) DeleteFileW(widePath.Get());
}

FileSaveResult FindSaveTarget(const char* utf8Path, SaveTarget& target, FileSaveDetail&) {
  return target.path.Set(utf8Path) ? FileSaveResult::kSaved : FileSaveResult::kFailed;
}

FileSaveResult LookAtTarget(SaveTarget& target) {
  SystemFile file;
  target.exists = file.OpenToInspect(target.path.Get());
  target.regular = target.exists && file.IsRegular();
  target.writable = !target.regular || !file.IsReadOnly();
  return FileSaveResult::kSaved;
}

const char* TargetName(const SaveTarget& target) { return target.path.Get(); }

// This process's and thread's numbers and a count of tries.
bool AppendUniquePart(plugfw::TextBuffer& name, unsigned attempt) {
  return name.AppendFormatted(kMaxPartialUniqueBytes, kPartialUniqueNumbers,
                              static_cast<unsigned long>(GetCurrentProcessId()),
                              static_cast<unsigned long>(GetCurrentThreadId()), attempt);
}

bool CreateNewFile(const SaveTarget&, const char* partialPath, SystemFile& file) {
  return file.CreateForWriting(partialPath);
}

bool NameWasTaken() {
  const DWORD error = GetLastError();
  return error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS;
}

bool ReplaceTargetWith(const SaveTarget& target, const plugfw::TextBuffer& partialPath) {
  plugfw::TypedBuffer<wchar_t> wideSource;
  plugfw::TypedBuffer<wchar_t> wideTarget;
  if (!WidePath(partialPath.Get(), wideSource) || !WidePath(target.path.Get(), wideTarget)) return false;
  return MoveFileExW(wideSource.Get(), wideTarget.Get(), MOVEFILE_REPLACE_EXISTING) != 0;
}

void RemovePartialFile(const SaveTarget&, const plugfw::TextBuffer& partialPath) { RemoveFileAt(partialPath.Get()); }
#else
// The save's result for the walk's; a link that stopped the walk goes to the detail.
FileSaveResult WalkResult(path_walk::Result walked, const path_walk::End& end, FileSaveDetail& detail) {
  FileSaveResult result = FileSaveResult::kFailed;
  switch (walked) {
    case path_walk::Result::kDone: return FileSaveResult::kSaved;
    case path_walk::Result::kRefused: result = FileSaveResult::kLinkRefused; break;
    case path_walk::Result::kLinkNotToFolder: result = FileSaveResult::kLinkNotToFolder; break;
    case path_walk::Result::kLinkToRemovedFolder: result = FileSaveResult::kLinkToRemovedFolder; break;
    case path_walk::Result::kFailed: return FileSaveResult::kFailed;
  }
  detail.link.Set(end.link);
  return result;
}

FileSaveResult FindSaveTarget(const char* utf8Path, SaveTarget& target, FileSaveDetail& detail) {
  return WalkResult(path_walk::WalkToEnd(utf8Path, false, target.end), target.end, detail);
}

// Whether this user may write the target (a read-only file is not replaced).
bool MayWrite(const path_walk::End& end) {
  if (faccessat(end.folder.Fd(), end.name, W_OK, AT_EACCESS) == 0) return true;
  return errno != EACCES && errno != EPERM;
}

// What the saver may do with the target (read 4, write 2, run 1), as the system decides it.
unsigned SaverAccess(const path_walk::End& end) {
  unsigned access = 0;
  if (faccessat(end.folder.Fd(), end.name, R_OK, AT_EACCESS) == 0) access |= 4;
  if (faccessat(end.folder.Fd(), end.name, W_OK, AT_EACCESS) == 0) access |= 2;
  if (faccessat(end.folder.Fd(), end.name, X_OK, AT_EACCESS) == 0) access |= 1;
  return access;
}

// What is at the target now. A path that names a folder ("folder/", "file/.", "/") saves no
// file: a folder there is not a regular file, and anything else fails as the system fails
// to make a file there.
FileSaveResult LookAtTarget(SaveTarget& target) {
  const path_walk::End& end = target.end;
  if (end.name[0] == '\0') {
    target.exists = true;
    return FileSaveResult::kSaved;
  }
  struct stat info;
  target.exists = fstatat(end.folder.Fd(), end.name, &info, AT_SYMLINK_NOFOLLOW) == 0;
  if (end.namesFolder && !(target.exists && S_ISDIR(info.st_mode))) {
    // As the system answers a file made at such a path.
    errno = target.exists ? ENOTDIR : EISDIR;
    return FileSaveResult::kFailed;
  }
  target.regular = target.exists && S_ISREG(info.st_mode);
  target.writable = !target.regular || MayWrite(end);
  target.permissions = NewFilePermissions();
  target.seen = info;
  if (target.regular) target.saverAccess = SaverAccess(end);
  return FileSaveResult::kSaved;
}

const char* TargetName(const SaveTarget& target) { return target.end.name; }

// Random letters and digits from the system; where it has none to give, from the clock, the
// process and the try (the exclusive creation keeps names apart all the same).
bool AppendUniquePart(plugfw::TextBuffer& name, unsigned attempt) {
  static const char kLetters[] = "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
  unsigned char random[kPartialUniqueLetters];
  if (getrandom(random, sizeof(random), GRND_NONBLOCK) != static_cast<ssize_t>(sizeof(random))) {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    uint64_t mixed = static_cast<uint64_t>(now.tv_nsec) ^ (static_cast<uint64_t>(now.tv_sec) << 30) ^
                     (static_cast<uint64_t>(getpid()) << 40) ^ attempt;
    for (unsigned char& byte : random) {
      mixed = mixed * 6364136223846793005u + 1442695040888963407u;
      byte = static_cast<unsigned char>(mixed >> 56);
    }
  }
  char unique[kPartialUniqueLetters + 1];
  for (int i = 0; i < kPartialUniqueLetters; ++i) unique[i] = kLetters[random[i] % (sizeof(kLetters) - 1)];
  unique[kPartialUniqueLetters] = '\0';
  return name.Append(unique);
}

// A new file of that name in the target's folder, readable and writable by its owner only.
bool CreateNewFile(const SaveTarget& target, const char* partialName, SystemFile& file) {
  const int flags = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;
  const int fd = openat(target.end.folder.Fd(), partialName, flags, 0600);
  if (fd < 0) return false;
  if (file.Adopt(fd)) return true;
  unlinkat(target.end.folder.Fd(), partialName, 0);
  errno = EIO;
  return false;
}

bool NameWasTaken() { return errno == EEXIST; }

bool ReplaceTargetWith(const SaveTarget& target, const plugfw::TextBuffer& partialName) {
  const int folder = target.end.folder.Fd();
  return renameat(folder, partialName.Get(), folder, target.end.name) == 0;
}

void RemovePartialFile(const SaveTarget& target, const plugfw::TextBuffer& partialName) {
  unlinkat(target.end.folder.Fd(), partialName.Get(), 0);
}

// An access list as the system keeps it in its attribute: a version, then entries of a tag,
// permissions (read 4, write 2, run 1) and, for named users and groups, their number, in the
// order the system keeps them (by tag, then by number).
class AccessList {
 public:
  enum Tag : unsigned { kUserObj = 0x01, kUser = 0x02, kGroupObj = 0x04, kGroup = 0x08, kMask = 0x10, kOther = 0x20 };

  // Takes the attribute's bytes; false when they are not a list of this form.
  bool Take(const void* bytes, int size) {
    if (size < kHeaderBytes || (size - kHeaderBytes) % kEntryBytes != 0) return false;
    mBytes.Resize(size, false);
    if (mBytes.GetSize() != size) return false;
    std::memcpy(mBytes.Get(), bytes, static_cast<size_t>(size));
    mCount = (size - kHeaderBytes) / kEntryBytes;
    return Number(Data(), 4) == kVersion && Find(kUserObj) >= 0 && Find(kGroupObj) >= 0 && Find(kOther) >= 0;
  }
  // The list that stands for the mode alone: the owner's, the group's and others' entries.
  bool TakeMode(unsigned mode) {
    mBytes.Resize(kHeaderBytes, false);
    if (mBytes.GetSize() != kHeaderBytes) return false;
    mCount = 0;
    PutNumber(static_cast<unsigned char*>(mBytes.Get()), kVersion, 4);
    return Insert(0, kUserObj, mode >> 6 & 7, kNoId) && Insert(1, kGroupObj, mode >> 3 & 7, kNoId) &&
           Insert(2, kOther, mode & 7, kNoId);
  }
  // The permissions of the first entry of the tag; -1 when there is none.
  int Permissions(Tag tag) const {
    const int entry = Find(tag);
    return entry < 0 ? -1 : Entry(entry)[2] & 7;
  }
  // The permissions of the named user's or group's entry; -1 when there is none.
  int Named(Tag tag, unsigned id) const {
    const int entry = FindNamed(tag, id);
    return IsEntry(entry, tag, id) ? Entry(entry)[2] & 7 : -1;
  }
  // What the mask lets through: all where there is none.
  unsigned Mask() const { return Permissions(kMask) >= 0 ? static_cast<unsigned>(Permissions(kMask)) : 7u; }
  // Keeps of the entry's permissions only those given.
  void Narrow(Tag tag, unsigned kept) {
    const int entry = Find(tag);
    if (entry >= 0) Entry(entry)[2] = static_cast<unsigned char>(Entry(entry)[2] & kept);
  }
  // Gives the named user's or group's entry (kUser, kGroup) or the mask (kMask) the
  // permissions, adding the entry in its place where there is none; false when it cannot.
  bool Set(Tag tag, unsigned id, unsigned permissions) {
    if (tag == kMask) id = kNoId;
    const int entry = FindNamed(tag, id);
    if (IsEntry(entry, tag, id)) {
      Entry(entry)[2] = static_cast<unsigned char>(permissions & 7);
      return true;
    }
    return Insert(entry, tag, permissions & 7, id);
  }
  // Whether it names users or groups besides the owner, the group and others.
  bool NamesAnyone() const { return Find(kUser) >= 0 || Find(kGroup) >= 0; }
  // Whether it says no more than a mode does (the system then keeps no list).
  bool IsMode() const { return !NamesAnyone() && Find(kMask) < 0; }
  // What every entry of the tag gives in common (all where there is none), within the mask
  // where withinMask.
  unsigned Common(Tag tag, bool withinMask) const {
    unsigned common = 7;
    for (int i = 0; i < mCount; ++i) {
      if (TagOf(i) == tag) common &= Entry(i)[2] & 7u;
    }
    return withinMask ? common & Mask() : common;
  }
  // What the named users' and groups' and the group's entries give together.
  unsigned GroupClass() const {
    unsigned all = 0;
    for (int i = 0; i < mCount; ++i) {
      if (TagOf(i) == kUser || TagOf(i) == kGroupObj || TagOf(i) == kGroup) all |= Entry(i)[2] & 7u;
    }
    return all;
  }
  // The permission bits it gives as a mode: the mask stands for the group where there is one.
  unsigned Mode() const {
    const int group = Permissions(kMask) >= 0 ? Permissions(kMask) : Permissions(kGroupObj);
    return static_cast<unsigned>(Permissions(kUserObj) << 6 | group << 3 | Permissions(kOther));
  }
  // What the system gives a file it creates with the mode in a folder with this default list:
  // the owner's, the mask's (the group's where there is no mask) and others' entries keep only
  // what the mode gives each.
  void MaskForNewFile(unsigned mode) {
    Narrow(kUserObj, mode >> 6 & 7);
    Narrow(Find(kMask) >= 0 ? kMask : kGroupObj, mode >> 3 & 7);
    Narrow(kOther, mode & 7);
  }
  const void* Bytes() const { return mBytes.Get(); }
  size_t Size() const { return static_cast<size_t>(mBytes.GetSize()); }

 private:
  static constexpr unsigned kVersion = 2;
  static constexpr unsigned kNoId = 0xFFFFFFFFu;
  static constexpr int kHeaderBytes = 4;
  static constexpr int kEntryBytes = 8;
  static unsigned Number(const unsigned char* bytes, int count) {
    unsigned number = 0;
    for (int i = count - 1; i >= 0; --i) number = number << 8 | bytes[i];
    return number;
  }
  static void PutNumber(unsigned char* bytes, unsigned number, int count) {
    for (int i = 0; i < count; ++i) bytes[i] = static_cast<unsigned char>(number >> (8 * i));
  }
  const unsigned char* Data() const { return static_cast<const unsigned char*>(mBytes.Get()); }
  unsigned char* Entry(int index) { return static_cast<unsigned char*>(mBytes.Get()) + kHeaderBytes + index * kEntryBytes; }
  const unsigned char* Entry(int index) const { return Data() + kHeaderBytes + index * kEntryBytes; }
  unsigned TagOf(int index) const { return Number(Entry(index), 2); }
  int Find(Tag tag) const {
    for (int i = 0; i < mCount; ++i) {
      if (TagOf(i) == tag) return i;
    }
    return -1;
  }
  bool IsEntry(int index, unsigned tag, unsigned id) const {
    return index < mCount && TagOf(index) == tag && Number(Entry(index) + 4, 4) == id;
  }
  // The entry of the tag and number, or where it would go.
  int FindNamed(unsigned tag, unsigned id) const {
    int at = 0;
    while (at < mCount && (TagOf(at) < tag || (TagOf(at) == tag && Number(Entry(at) + 4, 4) < id))) ++at;
    return at;
  }
  bool Insert(int at, unsigned tag, unsigned permissions, unsigned id) {
    const int size = mBytes.GetSize();
    mBytes.Resize(size + kEntryBytes, false);
    if (mBytes.GetSize() != size + kEntryBytes) return false;
    unsigned char* entry = Entry(at);
    std::memmove(entry + kEntryBytes, entry, static_cast<size_t>(mCount - at) * kEntryBytes);
    PutNumber(entry, tag, 2);
    PutNumber(entry + 2, permissions, 2);
    PutNumber(entry + 4, id, 4);
    ++mCount;
    return true;
  }

  plugfw::HeapBuffer mBytes;
  int mCount = 0;
};

// What the target has when its replacement is put in place: nothing, or a regular file with
// its owner, group, mode and access list (listKnown: whether it could be read; hasList: it
// has one), and what the saver may do with it (read 4, write 2, run 1).
struct TargetNow {
  bool exists = false;
  struct stat info {};
  bool listKnown = false;
  bool hasList = false;
  AccessList list;
  unsigned saverAccess = 0;
};

// Reads the attribute of what fd holds (pathOnly: opened without reading, such as a folder
// held by the walk, where the system reads it by the descriptor's link in /proc) into the
// buffer: its size, or -1 with errno telling why.
ssize_t ReadAttribute(int fd, bool pathOnly, const char* name, plugfw::HeapBuffer& bytes) {
  bytes.Resize(kMaxAccessListBytes, false);
  if (bytes.GetSize() != kMaxAccessListBytes) {
    errno = ENOMEM;
    return -1;
  }
  if (!pathOnly) return fgetxattr(fd, name, bytes.Get(), kMaxAccessListBytes);
  char link[64];
  std::snprintf(link, sizeof(link), "/proc/self/fd/%d", fd);
  return getxattr(link, name, bytes.Get(), kMaxAccessListBytes);
}

// Reads the access list of the file open on fd (pathOnly: opened without reading).
void ReadAccessList(int fd, bool pathOnly, TargetNow& now) {
  plugfw::HeapBuffer bytes;
  const ssize_t size = ReadAttribute(fd, pathOnly, kAccessListAttribute, bytes);
  if (size < 0) {
    now.listKnown = errno == ENODATA || SystemFile::IsUnsupported(errno);
    return;
  }
  now.listKnown = now.list.Take(bytes.Get(), static_cast<int>(size));
  now.hasList = now.listKnown;
}

// Whether the folder held gives a new file a default access list (kList, in list), none
// (kNone), or that could not be read (kUnknown).
enum class FolderDefault { kNone, kList, kUnknown };
FolderDefault ReadFolderDefault(const path_walk::Folder& folder, AccessList& list) {
  plugfw::HeapBuffer bytes;
  const ssize_t size = ReadAttribute(folder.Fd(), true, kDefaultListAttribute, bytes);
  if (size < 0) return errno == ENODATA || SystemFile::IsUnsupported(errno) ? FolderDefault::kNone : FolderDefault::kUnknown;
  if (size == 0) return FolderDefault::kNone;
  return list.Take(bytes.Get(), static_cast<int>(size)) ? FolderDefault::kList : FolderDefault::kUnknown;
}

// Looks at the target just before its replacement takes its place: a regular file the saver
// may still write (or one made read-only, which stops the save); where none is there any
// more, the file the save looked at (a new file's permissions where there was none).
FileSaveResult LookAtTargetNow(const SaveTarget& target, TargetNow& now) {
  const path_walk::End& end = target.end;
  const bool there = fstatat(end.folder.Fd(), end.name, &now.info, AT_SYMLINK_NOFOLLOW) == 0;
  if (!there && errno != ENOENT) return FileSaveResult::kFailed;
  if (!there || !S_ISREG(now.info.st_mode)) {
    // Gone, or swapped for what is no file (a link): the file the save looked at is the one
    // it replaces, its access list unknown.
    now.exists = target.regular;
    now.info = target.seen;
    now.saverAccess = target.saverAccess;
    return FileSaveResult::kSaved;
  }
  if (!MayWrite(end)) return FileSaveResult::kNotWritable;
  now.exists = true;
  now.saverAccess = SaverAccess(end);
  const int flags = O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
  bool pathOnly = false;
  int fd = openat(end.folder.Fd(), end.name, O_RDONLY | flags);
  if (fd < 0 && (errno == EACCES || errno == EPERM)) {
    pathOnly = true;
    fd = openat(end.folder.Fd(), end.name, O_PATH | flags);
  }
  if (fd < 0) return FileSaveResult::kSaved;
  struct stat info;
  if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
    now.info = info;
    ReadAccessList(fd, pathOnly, now);
  }
  close(fd);
  return FileSaveResult::kSaved;
}

// Gives the list to the file, with the mode it stands for (none where it says no more than
// the mode). kNotKept on a volume that keeps no access lists.
SystemFile::Taken TakeList(SystemFile& file, const AccessList& list) {
  using Taken = SystemFile::Taken;
  if (list.IsMode()) return file.DropAccessList() && file.TakePermissions(list.Mode()) ? Taken::kKept : Taken::kFailed;
  if (!file.TakePermissions(list.Mode())) return Taken::kFailed;
  return file.TakeAccessList(list.Bytes(), list.Size());
}

// A new file's permissions where there was no target, as the system gives a file it creates
// in the folder with read and write for all (open with O_CREAT and 0666): with the folder's
// default list, that list with the owner's, the mask's and others' entries within read and
// write (the creation mask plays no part); otherwise what the creation mask leaves. Where the
// folder's default list cannot be read, the file stays as it was created, the owner's only.
bool GiveNewFileAccess(SystemFile& file, const SaveTarget& target) {
  constexpr unsigned kReadWriteForAll = 0666;
  AccessList list;
  switch (ReadFolderDefault(target.end.folder, list)) {
    case FolderDefault::kNone: return file.TakePermissions(target.permissions);
    case FolderDefault::kUnknown: return true;
    case FolderDefault::kList: break;
  }
  list.MaskForNewFile(kReadWriteForAll);
  switch (TakeList(file, list)) {
    case SystemFile::Taken::kKept: return true;
    case SystemFile::Taken::kNotKept: return file.TakePermissions(list.Mode() & 0700u);
    case SystemFile::Taken::kFailed: break;
  }
  return false;
}

// Who of the old file's classes moves to another when its replacement cannot keep its owner
// (the saver owns it) or its group (it has the saver's).
struct ClassMoves {
  bool owner = false;
  bool group = false;
  unsigned saverAccess = 0;
  unsigned long oldOwner = 0;
  unsigned long oldGroup = 0;
};

// The old file's list given to the new file where the volume keeps access lists: whoever
// moves from one class to another keeps, through an entry of their own, no more than the old
// file gave them. The old owner gets a named entry with the owner's permissions, the saver
// (now the owner) what the old file let them do within the owner's; the old group a named
// entry with the group's, and the saver's group no more than others had, nor more than any
// named group had (a member of both meets both). The mask stays where there was one, so no
// one named gains; a list that had none gets one that narrows no one. The losses go to the
// detail: what the mask cuts of the entries added, what the saver's group loses of others'.
bool ListForMoves(const AccessList& old, const ClassMoves& moves, AccessList& list, FileSaveDetail& detail) {
  const unsigned owner = static_cast<unsigned>(old.Permissions(AccessList::kUserObj));
  const unsigned group = static_cast<unsigned>(old.Permissions(AccessList::kGroupObj));
  const unsigned others = static_cast<unsigned>(old.Permissions(AccessList::kOther));
  if (!list.Take(old.Bytes(), static_cast<int>(old.Size()))) return false;
  if (moves.owner) {
    list.Narrow(AccessList::kUserObj, moves.saverAccess);
    if (!list.Set(AccessList::kUser, static_cast<unsigned>(moves.oldOwner), owner)) return false;
  }
  unsigned groupEntry = group;
  if (moves.group) {
    // A named entry the old group had beside its own stands too: the entry keeps the wider of
    // the two where one holds the other, else the group's.
    const int named = old.Named(AccessList::kGroup, static_cast<unsigned>(moves.oldGroup));
    if (named >= 0 && (group & static_cast<unsigned>(named)) == group) groupEntry = static_cast<unsigned>(named);
    if (!list.Set(AccessList::kGroup, static_cast<unsigned>(moves.oldGroup), groupEntry)) return false;
    list.Narrow(AccessList::kGroupObj, others & old.Common(AccessList::kGroup, false));
  }
  if (old.Permissions(AccessList::kMask) < 0 && !list.IsMode() && !list.Set(AccessList::kMask, 0, list.GroupClass())) {
    return false;
  }
  const unsigned mask = list.Mask();
  if (moves.owner) detail.ownerLost = owner & ~mask;
  if (moves.group) {
    detail.groupLost = (group & old.Mask()) & ~(groupEntry & mask);
    detail.newGroupLost = others & ~(static_cast<unsigned>(list.Permissions(AccessList::kGroupObj)) & mask);
  }
  return true;
}

// The mode given where the new file keeps no list (a volume that keeps none, or an old list
// that could not be read): whoever may move to the group's or others' class (the old owner,
// the old group's members, the users and groups a list named) bounds both, and the saver's
// group gets no more than others had. What each class loses goes to the detail; the old
// owner's loss is what neither class now gives.
unsigned ModeForMoves(const AccessList& old, const ClassMoves& moves, bool listKnown, FileSaveDetail& detail) {
  const unsigned owner = static_cast<unsigned>(old.Permissions(AccessList::kUserObj));
  const unsigned group = static_cast<unsigned>(old.Permissions(AccessList::kGroupObj)) & old.Mask();
  const unsigned others = static_cast<unsigned>(old.Permissions(AccessList::kOther));
  const unsigned named = old.Common(AccessList::kUser, true) & old.Common(AccessList::kGroup, true);
  const unsigned moved = named & (moves.owner ? owner : 7u);
  const unsigned ownerAfter = moves.owner ? owner & moves.saverAccess : owner;
  unsigned groupAfter = group & moved & (moves.group ? others : 7u);
  const unsigned othersAfter = others & moved & (moves.group ? group : 7u);
  if (!listKnown) groupAfter &= others;
  if (moves.owner) detail.ownerLost = owner & ~(groupAfter | othersAfter);
  detail.groupLost = group & ~(moves.group ? othersAfter : groupAfter);
  if (moves.group) detail.newGroupLost = others & ~groupAfter;
  detail.othersLost = others & ~othersAfter;
  return ownerAfter << 6 | groupAfter << 3 | othersAfter;
}

// Gives the new file what the target has now (its owner and group each where the saver may,
// its mode and access list), or a new file's permissions where there is no target. What
// cannot be kept narrows the file: it grants no one what the target did not, and the
// losses go to the detail. False when a step fails.
bool GiveAccess(SystemFile& file, const SaveTarget& target, TargetNow& now, FileSaveDetail& detail) {
  using Taken = SystemFile::Taken;
  if (!now.exists) return GiveNewFileAccess(file, target);
  detail.oldOwner = now.info.st_uid;
  detail.oldGroup = now.info.st_gid;
  // The group first, while the file is still the saver's to give to a group they are in.
  const Taken group = file.TakeOwner(SystemFile::Who::kGroup, now.info.st_gid);
  const Taken user = file.TakeOwner(SystemFile::Who::kUser, now.info.st_uid);
  struct stat made;
  if (group == Taken::kFailed || user == Taken::kFailed || !file.Stat(made)) return false;
  detail.newGroup = made.st_gid;
  ClassMoves moves;
  moves.owner = user == Taken::kNotKept;
  moves.group = group == Taken::kNotKept;
  moves.saverAccess = now.saverAccess;
  moves.oldOwner = now.info.st_uid;
  moves.oldGroup = now.info.st_gid;
  if (moves.owner) detail.losses |= kOwnerNotKept;
  if (moves.group) detail.losses |= kGroupNotKept;
  if (!now.hasList && !now.list.TakeMode(static_cast<unsigned>(now.info.st_mode & 0777))) return false;
  bool listRefused = false;
  if (now.listKnown) {
    AccessList list;
    if (!ListForMoves(now.list, moves, list, detail)) return false;
    // The system looks at no entry but the owner's of a file whose mode gives the group
    // nothing (an empty mask): there the entries of those who moved would keep no one out.
    if ((!moves.owner && !moves.group) || (list.Mode() & 070) != 0) {
      const Taken taken = TakeList(file, list);
      if (taken != Taken::kNotKept) return taken == Taken::kKept;
      listRefused = true;
    }
  }
  const unsigned mode = ModeForMoves(now.list, moves, now.listKnown, detail);
  if (listRefused && now.list.NamesAnyone()) detail.losses |= kAclNotKept;
  return file.DropAccessList() && file.TakePermissions(mode);
}
#endif

// A new temporary file for a save of the target, open for writing, beside the target under
// a name no other file has (the unique part tried again while the exclusive creation finds
// one there).
bool CreatePartialFile(const SaveTarget& target, plugfw::TextBuffer& partial, SystemFile& file) {
  plugfw::TextBuffer stem;
  if (!PartialFileStem(TargetName(target), stem)) return false;
  for (unsigned attempt = 0; attempt < kMaxPartialFileTries; ++attempt) {
    if (!partial.Set(stem.Get()) || !partial.Append(".") || !AppendUniquePart(partial, attempt) ||
        !partial.Append(kPartialFileSuffix)) {
      return false;
    }
    if (CreateNewFile(target, partial.Get(), file)) return true;
    if (!NameWasTaken()) return false;
  }
  return false;
}

// Reads on until capacity bytes are in or the file ends; the buffer has room for one
// more byte. False on a read error or when the buffer cannot be had.
bool ReadUpTo(SystemFile& file, plugfw::HeapBuffer& bytes, int capacity, int& used) {
  bytes.Resize(capacity + 1, false);
  if (bytes.GetSize() != capacity + 1) return false;
  char* data = static_cast<char*>(bytes.Get());
  while (used < capacity) {
    const int64_t got = file.Read(data + used, capacity - used);
    if (got < 0) return false;
    if (got == 0) return true;
    used += static_cast<int>(got);
  }
  return true;
}

bool Emptied(plugfw::HeapBuffer& bytes) {
  bytes.Resize(0, true);
  return false;
}

// The error number of the system's last call, kept through the calls that tidy up after it.
class KeptError {
 public:
  KeptError() : mError(errno) {}
  ~KeptError() { errno = mError; }
  KeptError(const KeptError&) = delete;
  KeptError& operator=(const KeptError&) = delete;

 private:
  int mError;
};

// What is at the path (links followed): nothing (or nothing that can be looked at; on
// POSIX systems errno tells why), a regular file, a folder or something else.
enum class PathKind { kNone, kRegular, kFolder, kOther };

PathKind KindAt(const char* utf8Path) {
#ifdef _WIN32
  plugfw::TypedBuffer<wchar_t> widePath;
  struct _stat info;
  if (!WidePath(utf8Path, widePath) || _wstat(widePath.Get(), &info) != 0) return PathKind::kNone;
  const unsigned type = info.st_mode & _S_IFMT;
  if (type == _S_IFREG) return PathKind::kRegular;
  return type == _S_IFDIR ? PathKind::kFolder : PathKind::kOther;
#else
  struct stat info;
  if (stat(utf8Path, &info) != 0) return PathKind::kNone;
  if (S_ISREG(info.st_mode)) return PathKind::kRegular;
  return S_ISDIR(info.st_mode) ? PathKind::kFolder : PathKind::kOther;
#endif
}

}  // namespace

bool IsPartialFileName(const char* name) {
  if (!name || name[0] != '.') return false;
  const int length = static_cast<int>(std::strlen(name));
  const int suffixLength = static_cast<int>(std::strlen(kPartialFileSuffix));
  if (length <= suffixLength || std::strcmp(name + length - suffixLength, kPartialFileSuffix) != 0) return false;
  // The unique part runs from the last '.' before the suffix; the stem is before it.
  const int uniqueEnd = length - suffixLength;
  int dot = uniqueEnd - 1;
  while (dot > 0 && name[dot] != '.') --dot;
  const int stemLength = dot - 1;
  if (stemLength < 1 || stemLength > kMaxPartialStemBytes) return false;
  const char* unique = name + dot + 1;
  const int uniqueLength = uniqueEnd - dot - 1;
  return IsUniqueLetters(unique, uniqueLength) || IsUniqueNumbers(unique, uniqueLength);
}

bool PathExists(const char* utf8Path) {
  if (!utf8Path || !*utf8Path) return false;
  return KindAt(utf8Path) != PathKind::kNone;
}

namespace {

// Why the path could not be opened for reading as a regular file, from what is there now.
FileReadFailure OpenFailure(const char* utf8Path) {
  switch (KindAt(utf8Path)) {
    case PathKind::kNone:
#ifndef _WIN32
      if (errno != ENOENT && errno != ENOTDIR) return FileReadFailure::kUnreadable;
#endif
      return FileReadFailure::kMissing;
    case PathKind::kRegular: return FileReadFailure::kUnreadable;
    case PathKind::kFolder:
    case PathKind::kOther: break;
  }
  return FileReadFailure::kNotRegularFile;
}

// The work of ReadRegularFile; the bytes hold anything when it fails.
FileReadFailure ReadWithinLimit(const char* utf8Path, int limit, plugfw::HeapBuffer& bytes) {
  if (!utf8Path || !*utf8Path) return FileReadFailure::kMissing;
  if (limit < 0 || limit > INT_MAX - 2) return FileReadFailure::kUnreadable;
  SystemFile file;
  if (!file.OpenForReading(utf8Path)) return OpenFailure(utf8Path);
  const int64_t size = file.Size();
  if (size < 0) return FileReadFailure::kUnreadable;
  if (size > limit) return FileReadFailure::kTooLarge;
  // The buffer is sized from the size told, with one byte more to see whether the file
  // ends there; one that goes on (still growing, or a system file that tells 0) is read
  // once more up to limit + 1 bytes, which tell a file over the limit.
  int capacity = static_cast<int>(size) + 1;
  int used = 0;
  if (!ReadUpTo(file, bytes, capacity, used)) return FileReadFailure::kUnreadable;
  if (used == capacity && capacity <= limit) {
    capacity = limit + 1;
    if (!ReadUpTo(file, bytes, capacity, used)) return FileReadFailure::kUnreadable;
  }
  if (used > limit) return FileReadFailure::kTooLarge;
  bytes.Resize(used + 1, false);
  static_cast<char*>(bytes.Get())[used] = '\0';
  return FileReadFailure::kNone;
}

}  // namespace

bool ReadRegularFile(const char* utf8Path, int limit, plugfw::HeapBuffer& bytes,
                     FileReadFailure* failure) {
  bytes.Resize(0, true);
  const FileReadFailure why = ReadWithinLimit(utf8Path, limit, bytes);
  if (failure) *failure = why;
  if (why == FileReadFailure::kNone) return true;
  return Emptied(bytes);
}

bool IsLinkRefusal(FileSaveResult result) {
  return result == FileSaveResult::kLinkRefused || result == FileSaveResult::kLinkNotToFolder ||
         result == FileSaveResult::kLinkToRemovedFolder;
}

const char* LinkRefusalReason(FileSaveResult result) {
  switch (result) {
    case FileSaveResult::kLinkRefused:
      return "a link that another user made in a shared folder, and that link is not followed";
    case FileSaveResult::kLinkNotToFolder:
      return "a link of the system's to something a process holds open that is no folder (such as an open "
             "file), which a save cannot replace";
    case FileSaveResult::kLinkToRemovedFolder:
      return "a link of the system's to a folder that has been removed, where no file can be saved";
    case FileSaveResult::kSaved:
    case FileSaveResult::kNotRegularFile:
    case FileSaveResult::kNotWritable:
    case FileSaveResult::kFailed: break;
  }
  return "";
}

namespace {

// Sets the detail as at the start of a save.
FileSaveDetail& FreshDetail(FileSaveDetail* detail, FileSaveDetail& unused) {
  FileSaveDetail& told = detail ? *detail : unused;
  told.link.Set("");
  told.error = 0;
  told.losses = 0;
  told.oldOwner = 0;
  told.oldGroup = 0;
  told.newGroup = 0;
  told.ownerLost = told.groupLost = told.newGroupLost = told.othersLost = 0;
  told.result = FileSaveResult::kFailed;
  return told;
}

// The result told, with the system's error number for a failure.
FileSaveResult Told(FileSaveResult result, FileSaveDetail& told) {
  told.result = result;
#ifndef _WIN32
  if (result == FileSaveResult::kFailed) told.error = errno;
#endif
  return result;
}

}  // namespace

// A save under way: where it goes, and its temporary file.
struct FileSave::Work {
  SaveTarget target;
  plugfw::TextBuffer partial;
  SystemFile file;
  // A write failed (its error number on POSIX systems): the save can only fail.
  bool failed = false;
  int error = 0;
};

FileSave::FileSave() = default;

FileSave::~FileSave() { Abort(); }

FileSaveResult FileSave::Begin(const char* utf8Path, FileSaveDetail* detail) {
  Abort();
  FileSaveDetail unused;
  FileSaveDetail& told = FreshDetail(detail, unused);
  if (!utf8Path || !*utf8Path) return FileSaveResult::kFailed;
  std::unique_ptr<Work> work(new (std::nothrow) Work);
  if (!work) return FileSaveResult::kFailed;
  errno = 0;
  SaveTarget& target = work->target;
  const FileSaveResult found = FindSaveTarget(utf8Path, target, told);
  if (found != FileSaveResult::kSaved) return Told(found, told);
  ReachStep(SaveStep::kFolderHeld);
  const FileSaveResult seen = LookAtTarget(target);
  if (seen != FileSaveResult::kSaved) return Told(seen, told);
  if (target.exists && !target.regular) return Told(FileSaveResult::kNotRegularFile, told);
  if (!target.writable) return Told(FileSaveResult::kNotWritable, told);
  ReachStep(SaveStep::kBeforePartialFile);
  if (!CreatePartialFile(target, work->partial, work->file)) return Told(FileSaveResult::kFailed, told);
  mWork = std::move(work);
  return Told(FileSaveResult::kSaved, told);
}

bool FileSave::WriteAt(uint64_t offset, const void* bytes, size_t size) {
  if (!mWork || mWork->failed) return false;
  if (size == 0 || (bytes && mWork->file.WriteAt(offset, bytes, size))) return true;
  mWork->failed = true;
  mWork->error = errno;
  return false;
}

int64_t FileSave::ReadAt(uint64_t offset, void* bytes, size_t size) {
  if (!mWork || !bytes) return -1;
  return mWork->file.ReadAt(offset, bytes, size);
}

namespace {

// Puts the whole temporary file in the target's place with what the target has then;
// errno tells why it failed.
FileSaveResult PutInPlace(SaveTarget& target, SystemFile& file, const plugfw::TextBuffer& partial,
                          FileSaveDetail& told) {
  if (!file.Sync()) return FileSaveResult::kFailed;
  ReachStep(SaveStep::kBeforeRename);
#ifndef _WIN32
  TargetNow now;
  const FileSaveResult seen = LookAtTargetNow(target, now);
  if (seen != FileSaveResult::kSaved) return seen;
  if (!GiveAccess(file, target, now, told)) return FileSaveResult::kFailed;
#else
  (void)told;
#endif
  if (!file.Close()) return FileSaveResult::kFailed;
  return ReplaceTargetWith(target, partial) ? FileSaveResult::kSaved : FileSaveResult::kFailed;
}

}  // namespace

FileSaveResult FileSave::Commit(FileSaveDetail* detail) {
  FileSaveDetail unused;
  FileSaveDetail& told = FreshDetail(detail, unused);
  if (!mWork) return FileSaveResult::kFailed;
  std::unique_ptr<Work> work = std::move(mWork);
  errno = work->error;
  FileSaveResult result = FileSaveResult::kFailed;
  if (!work->failed) result = PutInPlace(work->target, work->file, work->partial, told);
  if (result != FileSaveResult::kSaved) {
    const KeptError error;
    work->file.Close();
    RemovePartialFile(work->target, work->partial);
    told.losses = 0;
    told.ownerLost = told.groupLost = told.newGroupLost = told.othersLost = 0;
  }
  return Told(result, told);
}

bool FileSave::Failed() const { return mWork && mWork->failed; }

void FileSave::Abort() {
  if (!mWork) return;
  const KeptError error;
  mWork->file.Close();
  RemovePartialFile(mWork->target, mWork->partial);
  mWork.reset();
}

FileSaveResult SaveWholeFile(const char* utf8Path, const void* bytes, size_t size, FileSaveDetail* detail) {
  if (!bytes && size > 0) {
    FileSaveDetail unused;
    FreshDetail(detail, unused);
    return FileSaveResult::kFailed;
  }
  FileSave save;
  const FileSaveResult begun = save.Begin(utf8Path, detail);
  if (begun != FileSaveResult::kSaved) return begun;
  save.WriteAt(0, bytes, size);
  return save.Commit(detail);
}

void SetSaveStepHook(SaveStepHook hook, void* context) {
  gSaveStepHook = hook;
  gSaveStepContext = context;
}

#ifdef _WIN32
namespace {

bool IsFolderAt(const char* utf8Path) { return KindAt(utf8Path) == PathKind::kFolder; }

}  // namespace
#endif

bool CreateFolder(const char* utf8Path) {
  if (!utf8Path || !*utf8Path) return false;
#ifdef _WIN32
  plugfw::TypedBuffer<wchar_t> widePath;
  return WidePath(utf8Path, widePath) && CreateDirectoryW(widePath.Get(), nullptr) != 0;
#else
  path_walk::End end;
  return path_walk::WalkToEnd(utf8Path, false, end) == path_walk::Result::kDone && path_walk::MakeFolder(end);
#endif
}

bool CreateFolderPath(const char* utf8Path, FileSaveDetail* detail) {
  FileSaveDetail unused;
  FileSaveDetail& told = detail ? *detail : unused;
  told.link.Set("");
  told.error = 0;
  told.result = FileSaveResult::kFailed;
  if (!utf8Path || !*utf8Path) return false;
#ifdef _WIN32
  const int length = static_cast<int>(std::strlen(utf8Path));
  plugfw::TextBuffer folder;
  // Each folder above the last, from the top; one that cannot be made leaves those below it
  // unmade, and the path no folder.
  for (int end = 1; end < length; ++end) {
    if (!IsSeparator(utf8Path[end]) || IsSeparator(utf8Path[end - 1])) continue;
    if (!folder.Set(utf8Path, end)) return false;
    if (!IsFolderAt(folder.Get())) CreateFolder(folder.Get());
  }
  if (!IsFolderAt(utf8Path)) CreateFolder(utf8Path);
  if (!IsFolderAt(utf8Path)) return false;
  told.result = FileSaveResult::kSaved;
  return true;
#else
  path_walk::End end;
  errno = 0;
  told.result = WalkResult(path_walk::MakeFolderPath(utf8Path, end), end, told);
  if (told.result == FileSaveResult::kFailed) told.error = errno;
  return told.result == FileSaveResult::kSaved;
#endif
}
