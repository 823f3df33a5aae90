// Every file either host tool writes (a state file, a render's WAV file, a picture, the demo's
// text), saved as the plug-in saves its files (framework/files): a link is written through,
// what is not a regular file is left alone, and a failed save keeps the old file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "framework/files/FileAccess.h"

namespace hostcli {

// A file written piece by piece (a render as it goes) into the save's temporary file, put in
// place whole by Commit; one not committed keeps the old file and leaves no temporary file.
class OutputFile {
 public:
  // False with a message that names the file and says why when it cannot be saved there.
  bool Begin(const std::string& path, std::string* error);
  // False once a write has failed (Commit then says why).
  bool WriteAt(uint64_t offset, const void* bytes, size_t size) { return save_.WriteAt(offset, bytes, size); }
  int64_t ReadAt(uint64_t offset, void* bytes, size_t size) { return save_.ReadAt(offset, bytes, size); }
  // Puts the file in place; false with a message when it did not. notice, when given,
  // receives what the file could not keep of the old one's access (someone's loss), else "".
  bool Commit(std::string* error, std::string* notice = nullptr);
  // Gives the file up, the old one kept: the save's own message where a write failed (a
  // full volume), else `otherwise`.
  std::string Abandon(const std::string& otherwise);

 private:
  std::string path_;
  FileSave save_;
};

// Saves the bytes as the whole file at the path; false with a message that names the file
// and says why when it is not saved (the link that stopped it, the system's reason). notice
// as for OutputFile::Commit.
bool SaveFile(const std::string& path, const void* bytes, size_t size, std::string* error,
              std::string* notice = nullptr);

}  // namespace hostcli
