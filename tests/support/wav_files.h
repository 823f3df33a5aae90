// WAV files for the host tools' tests, made byte by byte (broken ones too, and inputs of any
// length that take no room on the volume), and what sox makes of a file.
#pragma once

#include <stdio.h>
#include <sys/types.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace wav_files {

inline void Put(std::vector<char>& bytes, uint64_t value, int size) {
  for (int i = 0; i < size; ++i) bytes.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

inline void Tag(std::vector<char>& bytes, const char* tag) { bytes.insert(bytes.end(), tag, tag + 4); }

inline uint64_t At(const std::vector<char>& bytes, size_t offset, int size) {
  uint64_t value = 0;
  for (int i = 0; i < size && offset + i < bytes.size(); ++i) {
    value |= static_cast<uint64_t>(static_cast<unsigned char>(bytes[offset + i])) << (8 * i);
  }
  return value;
}

// A chunk: its tag, its 32-bit size (`size`, or the body's when negative), its body.
inline std::vector<char> Chunk(const char* tag, const std::vector<char>& body, int64_t size = -1) {
  std::vector<char> bytes;
  Tag(bytes, tag);
  Put(bytes, size < 0 ? body.size() : static_cast<uint64_t>(size), 4);
  bytes.insert(bytes.end(), body.begin(), body.end());
  if (body.size() & 1) bytes.push_back(0);
  return bytes;
}

// A format chunk's body: 1 for 16-bit PCM, 3 for float samples.
inline std::vector<char> Format(uint16_t format, uint16_t channels, uint32_t rate, uint16_t bits) {
  std::vector<char> body;
  const uint32_t frameBytes = channels * bits / 8u;
  Put(body, format, 2);
  Put(body, channels, 2);
  Put(body, rate, 4);
  Put(body, rate * frameBytes, 4);
  Put(body, frameBytes, 2);
  Put(body, bits, 2);
  return body;
}

// A RIFF WAVE file of the chunks, its size field that of the bytes.
inline std::vector<char> Riff(const std::vector<std::vector<char>>& chunks) {
  std::vector<char> body;
  Tag(body, "WAVE");
  for (const auto& chunk : chunks) body.insert(body.end(), chunk.begin(), chunk.end());
  std::vector<char> bytes;
  Tag(bytes, "RIFF");
  Put(bytes, body.size(), 4);
  bytes.insert(bytes.end(), body.begin(), body.end());
  return bytes;
}

// The start of an RF64 file: its ds64 chunk with the sizes (the RIFF size as if `chunks`, which
// end with the data chunk's header, were followed by dataBytes of samples), then the chunks;
// its own size field all ones.
inline std::vector<char> Rf64(uint64_t dataBytes, uint64_t frames, const std::vector<std::vector<char>>& chunks) {
  std::vector<char> body;
  Tag(body, "WAVE");
  std::vector<char> ds64;
  Put(ds64, 0, 8);  // the RIFF size, filled in below
  Put(ds64, dataBytes, 8);
  Put(ds64, frames, 8);
  Put(ds64, 0, 4);
  const std::vector<char> ds64Chunk = Chunk("ds64", ds64);
  body.insert(body.end(), ds64Chunk.begin(), ds64Chunk.end());
  for (const auto& chunk : chunks) body.insert(body.end(), chunk.begin(), chunk.end());
  std::vector<char> bytes;
  Tag(bytes, "RF64");
  Put(bytes, 0xFFFFFFFFu, 4);
  bytes.insert(bytes.end(), body.begin(), body.end());
  const uint64_t riffSize = bytes.size() - 8 + dataBytes;
  for (int i = 0; i < 8; ++i) bytes[20 + i] = static_cast<char>((riffSize >> (8 * i)) & 0xFF);
  return bytes;
}

// A data chunk's header alone, its size given (all ones in an RF64 file).
inline std::vector<char> DataHeader(uint32_t size) {
  std::vector<char> bytes;
  Tag(bytes, "data");
  Put(bytes, size, 4);
  return bytes;
}

// A 16-bit PCM RIFF file of `frames` frames of silence that takes almost no room: the file
// is extended over its silence (a hole on the volume) and only `tail` (whole frames, the
// last ones) is written. False when it cannot be made.
inline bool WriteSparsePcm16(const std::string& path, int channels, uint32_t rate, int64_t frames,
                             const std::vector<int16_t>& tail) {
  const uint64_t dataBytes = static_cast<uint64_t>(frames) * static_cast<uint64_t>(channels) * 2u;
  std::vector<char> bytes = Riff({Chunk("fmt ", Format(1, static_cast<uint16_t>(channels), rate, 16))});
  const std::vector<char> data = DataHeader(static_cast<uint32_t>(dataBytes));
  bytes.insert(bytes.end(), data.begin(), data.end());
  const uint64_t riffSize = bytes.size() - 8 + dataBytes;
  if (riffSize > 0xFFFFFFFFu) return false;
  for (int i = 0; i < 4; ++i) bytes[4 + i] = static_cast<char>((riffSize >> (8 * i)) & 0xFF);
  const size_t headerBytes = bytes.size();
  for (const int16_t sample : tail) Put(bytes, static_cast<uint16_t>(sample), 2);
  const size_t tailBytes = bytes.size() - headerBytes;
  const off_t size = static_cast<off_t>(headerBytes + dataBytes);
  FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return false;
  const bool made = std::fwrite(bytes.data(), 1, headerBytes, file) == headerBytes && std::fflush(file) == 0 &&
                    ftruncate(fileno(file), size) == 0 &&
                    fseeko(file, size - static_cast<off_t>(tailBytes), SEEK_SET) == 0 &&
                    std::fwrite(bytes.data() + headerBytes, 1, tailBytes, file) == tailBytes;
  return std::fclose(file) == 0 && made;
}

// What sox reads of a file as a whole: the samples it read (every channel's), and whether it
// warned of anything on the way.
struct SoxRead {
  int64_t samples = -1;
  bool warned = true;
  std::string output;
};

inline std::string RunCommand(const std::string& command) {
  std::string output;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return output;
  char line[1024];
  while (std::fgets(line, sizeof line, pipe)) output += line;
  pclose(pipe);
  return output;
}

inline bool SoxInstalled() { return RunCommand("command -v sox && command -v soxi").find("soxi") != std::string::npos; }

inline SoxRead ReadWithSox(const std::string& path) {
  SoxRead read;
  read.output = RunCommand("sox '" + path + "' -n stat 2>&1");
  const size_t at = read.output.find("Samples read:");
  if (at != std::string::npos) read.samples = std::atoll(read.output.c_str() + at + std::strlen("Samples read:"));
  read.warned = read.output.find("WARN") != std::string::npos || read.output.find("FAIL") != std::string::npos;
  return read;
}

// The frames sox finds in the file's header, as its reader says while it opens the file; -1
// when it finds none. Only that line is waited for: on a long file that is mostly silence,
// sox then walks the audio 8 bytes at a time looking for chunks after it.
inline int64_t SoxHeaderFrames(const std::string& path) {
  const std::string output = RunCommand("soxi -V4 '" + path + "' 2>&1 | grep -m1 'Samps/chans'");
  const size_t at = output.find_first_of("0123456789", output.find(':'));
  return output.find("Samps/chans") == std::string::npos || at == std::string::npos
             ? -1
             : std::atoll(output.c_str() + at);
}

// Whether the volume of the folder has `bytes` free, with a GiB to spare for everyone else.
inline bool VolumeHasRoom(const std::string& folder, uint64_t bytes) {
  std::error_code error;
  const std::filesystem::space_info space = std::filesystem::space(folder, error);
  return !error && space.available > bytes + (uint64_t{1} << 30);
}

}  // namespace wav_files
