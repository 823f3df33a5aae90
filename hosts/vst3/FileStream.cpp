/*
 * Gives a plug-in byte access to a disk file through C stdio. Open picks one direction, and read
 * and write each refuse a stream opened for the other. Failures set failed_, which stays set and
 * decides what Close returns. After Close, reads, writes, seeks and tells give kInvalidArgument.
 */
#include "hosts/vst3/FileStream.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace vst3host {

using Steinberg::int32;
using Steinberg::int64;
using Steinberg::kResultOk;
using Steinberg::tresult;

std::unique_ptr<FileStream> FileStream::Open(const std::string& path, Mode mode, std::string* error) {
  // A folder opens for reading on some systems, and then every read fails.
  std::error_code ignored;
  if (mode == Mode::kRead && std::filesystem::is_directory(path, ignored)) {
    *error = "cannot open " + path + ": it is a folder, not a file";
    return nullptr;
  }
  std::FILE* file = std::fopen(path.c_str(), mode == Mode::kRead ? "rb" : "wb");
  if (!file) {
    *error = "cannot open " + path + ": " + std::strerror(errno);
    return nullptr;
  }
  return std::unique_ptr<FileStream>(new FileStream(file, mode));
}

bool FileStream::Close() {
  // A second Close only repeats the first one's result.
  if (!file_) return !failed_;
  bool flushed = std::fflush(file_.get()) == 0 && !std::ferror(file_.get());
  // release() hands the FILE over to fclose, so the unique_ptr does not close it again. This runs
  // even when the flush failed, or the handle would leak.
  bool closed = std::fclose(file_.release()) == 0;
  if (!flushed || !closed) failed_ = true;
  return !failed_;
}

tresult PLUGIN_API FileStream::read(void* buffer, int32 numBytes, int32* numBytesRead) {
  if (numBytesRead) *numBytesRead = 0;
  if (!file_ || mode_ != Mode::kRead || numBytes < 0 || (numBytes > 0 && !buffer)) return Steinberg::kInvalidArgument;
  size_t got = std::fread(buffer, 1, static_cast<size_t>(numBytes), file_.get());
  if (numBytesRead) *numBytesRead = static_cast<int32>(got);
  // Reaching the end of the file is no error: asking for 100 bytes with 30 left gives kResultOk
  // and a count of 30, so callers must look at the count.
  if (std::ferror(file_.get())) {
    failed_ = true;
    return Steinberg::kResultFalse;
  }
  return kResultOk;
}

tresult PLUGIN_API FileStream::write(void* buffer, int32 numBytes, int32* numBytesWritten) {
  if (numBytesWritten) *numBytesWritten = 0;
  if (!file_ || mode_ != Mode::kWrite || numBytes < 0 || (numBytes > 0 && !buffer)) return Steinberg::kInvalidArgument;
  size_t put = std::fwrite(buffer, 1, static_cast<size_t>(numBytes), file_.get());
  if (numBytesWritten) *numBytesWritten = static_cast<int32>(put);
  // Unlike a short read, a short write is a failure. A full count may still sit in stdio's buffer,
  // so only Close tells whether it was flushed.
  if (put != static_cast<size_t>(numBytes)) {
    failed_ = true;
    return Steinberg::kResultFalse;
  }
  return kResultOk;
}

tresult PLUGIN_API FileStream::seek(int64 pos, int32 mode, int64* result) {
  if (!file_) return Steinberg::kInvalidArgument;
  int whence = mode == kIBSeekSet ? SEEK_SET : mode == kIBSeekCur ? SEEK_CUR : mode == kIBSeekEnd ? SEEK_END : -1;
  if (whence < 0) return Steinberg::kInvalidArgument;
  if (std::fseek(file_.get(), static_cast<long>(pos), whence) != 0) return Steinberg::kResultFalse;
  // The new position is reported only when the caller asked for it, and comes from the file
  // itself, not from pos, which may be relative.
  return result ? tell(result) : kResultOk;
}

tresult PLUGIN_API FileStream::tell(int64* pos) {
  if (!file_ || !pos) return Steinberg::kInvalidArgument;
  long at = std::ftell(file_.get());
  if (at < 0) return Steinberg::kResultFalse;
  *pos = at;
  return kResultOk;
}

tresult PLUGIN_API FileStream::queryInterface(const Steinberg::TUID iid, void** obj) {
  QUERY_INTERFACE(iid, obj, Steinberg::FUnknown::iid, Steinberg::IBStream)
  QUERY_INTERFACE(iid, obj, Steinberg::IBStream::iid, Steinberg::IBStream)
  *obj = nullptr;
  return Steinberg::kNoInterface;
}

}  // namespace vst3host
