// An IBStream over a file, as a host that streams a plug-in's state to and from disk hands
// one over (the tests do). The tools themselves read and save state files through
// hostcli's ReadStateFile and SaveFile.
#pragma once

#include <cstdio>
#include <memory>
#include <string>

#include "hosts/vst3/HostReferences.h"
#include "pluginterfaces/base/ibstream.h"

namespace vst3host {

class FileStream : public Steinberg::IBStream {
 public:
  enum class Mode { kRead, kWrite };

  // Null with a message when the file cannot be opened (or, for reading, is a folder).
  static std::unique_ptr<FileStream> Open(const std::string& path, Mode mode, std::string* error);

  // Flushes and closes; false when anything written did not reach the file.
  bool Close();
  // True once a read or write failed.
  bool Failed() const { return failed_; }

  // IBStream
  Steinberg::tresult PLUGIN_API read(void* buffer, Steinberg::int32 numBytes, Steinberg::int32* numBytesRead) override;
  Steinberg::tresult PLUGIN_API write(void* buffer, Steinberg::int32 numBytes,
                                      Steinberg::int32* numBytesWritten) override;
  Steinberg::tresult PLUGIN_API seek(Steinberg::int64 pos, Steinberg::int32 mode, Steinberg::int64* result) override;
  Steinberg::tresult PLUGIN_API tell(Steinberg::int64* pos) override;

  // FUnknown
  Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) override;
  Steinberg::uint32 PLUGIN_API addRef() override { return references_.Add(); }
  Steinberg::uint32 PLUGIN_API release() override { return references_.Drop(); }

 private:
  struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
  };

  FileStream(std::FILE* file, Mode mode) : file_(file), mode_(mode) {}

  std::unique_ptr<std::FILE, FileCloser> file_;
  Mode mode_;
  bool failed_ = false;
  HostReferences references_;
};

}  // namespace vst3host
