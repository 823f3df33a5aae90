// Helpers of the program and bank file tests: big-endian fields, file layouts built by
// hand, and a plug-in in each of the two forms with known values and presets.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "TestSupport.h"
#include "periphery_test_plugin.h"

namespace plugfw_test {

using Bytes = std::vector<uint8_t>;

// Each byte is widened to uint32_t before the shift, because a byte of 0x80 or more shifted by 24
// as a plain int would run into the sign bit. The bytes 00 00 09 56 give 0x956, which is 2390.
// at() throws when the field reaches past the end, so a file that is too short fails the test
// instead of yielding stray values.
inline uint32_t BigEndianAt(const Bytes& bytes, size_t pos) {
  return (static_cast<uint32_t>(bytes.at(pos)) << 24) |
         (static_cast<uint32_t>(bytes.at(pos + 1)) << 16) |
         (static_cast<uint32_t>(bytes.at(pos + 2)) << 8) | static_cast<uint32_t>(bytes.at(pos + 3));
}

// The bits travel through an integer, so the byte order is settled first and memcpy then
// reinterprets them without breaking aliasing rules: 3F 80 00 00 reads as 1.0.
inline float BigEndianFloatAt(const Bytes& bytes, size_t pos) {
  const uint32_t bits = BigEndianAt(bytes, pos);
  float value;
  std::memcpy(&value, &bits, sizeof(value));
  return value;
}

// The range is not checked here, so pos + length must lie within the bytes. NUL bytes inside the
// range stay in the string, which lets a test compare padded fields exactly.
inline std::string TextAt(const Bytes& bytes, size_t pos, size_t length) {
  return std::string(bytes.begin() + static_cast<long>(pos),
                     bytes.begin() + static_cast<long>(pos + length));
}

// Overwrites four bytes that must already exist; it never grows the vector, and at() throws if it
// is too short. Code that adds a field resizes first, as AppendBigEndian does.
inline void PutBigEndian(Bytes& bytes, size_t pos, uint32_t value) {
  bytes.at(pos) = static_cast<uint8_t>(value >> 24);
  bytes.at(pos + 1) = static_cast<uint8_t>(value >> 16);
  bytes.at(pos + 2) = static_cast<uint8_t>(value >> 8);
  bytes.at(pos + 3) = static_cast<uint8_t>(value);
}

inline void PutBigEndianFloat(Bytes& bytes, size_t pos, float value) {
  uint32_t bits;
  std::memcpy(&bits, &value, sizeof(bits));
  PutBigEndian(bytes, pos, bits);
}

// The terminating NUL is left out, so a four-letter tag fills exactly its four bytes and leaves
// the next field alone. The caller provides the room.
inline void PutText(Bytes& bytes, size_t pos, const char* text) {
  std::memcpy(bytes.data() + pos, text, std::strlen(text));
}

inline Bytes ChunkBytes(const plugfw::StateChunk& chunk) {
  return Bytes(chunk.GetData(), chunk.GetData() + chunk.Size());
}

// The doubles keep the machine's own byte order, unlike the header fields. The empty case skips
// memcpy, since data() of an empty vector may be null.
inline Bytes NativeDoubles(const std::vector<double>& values) {
  Bytes bytes(values.size() * sizeof(double));
  if (!values.empty()) std::memcpy(bytes.data(), values.data(), bytes.size());
  return bytes;
}

constexpr uint32_t kUniqueId = 0x51783732;  // 'Qx72'
constexpr uint32_t kVersionDecimal = 2390;

// The 56 bytes of a program header (a program file or a bank's program record).
inline Bytes ProgramHeaderBytes(const char* formTag, uint32_t byteSize, uint32_t paramCount,
                                const std::string& name) {
  // Starting from zeros pads a short name with NULs up to the end of the header.
  Bytes bytes(56, 0);
  PutText(bytes, 0, "CcnK");
  PutBigEndian(bytes, 4, byteSize);
  PutText(bytes, 8, formTag);
  PutBigEndian(bytes, 12, 1);
  PutBigEndian(bytes, 16, kUniqueId);
  PutBigEndian(bytes, 20, kVersionDecimal);
  PutBigEndian(bytes, 24, paramCount);
  // The name field runs from byte 28 to byte 55. A longer name is cut at 28 bytes, and a name of
  // 28 or more leaves no terminating NUL.
  std::memcpy(bytes.data() + 28, name.data(), name.size() < 28 ? name.size() : 28);
  return bytes;
}

// "tffp" and 65536 in the machine's byte order (little-endian here), then the bytes.
inline Bytes WithChunkPrefix(const Bytes& bytes) {
  Bytes prefixed = {'t', 'f', 'f', 'p', 0x00, 0x00, 0x01, 0x00};
  prefixed.insert(prefixed.end(), bytes.begin(), bytes.end());
  return prefixed;
}

inline void AppendBigEndian(Bytes& bytes, uint32_t value) {
  bytes.resize(bytes.size() + 4);
  PutBigEndian(bytes, bytes.size() - 4, value);
}

inline Bytes ChunkProgramFile(const Bytes& chunk, const std::string& name,
                              uint32_t paramCount = 3) {
  // The size field counts the entire result: 56 header bytes, 4 for the chunk length, then the
  // chunk. A chunk of 10 bytes gives 70.
  Bytes file =
      ProgramHeaderBytes("FPCh", static_cast<uint32_t>(chunk.size() + 60), paramCount, name);
  AppendBigEndian(file, static_cast<uint32_t>(chunk.size()));
  file.insert(file.end(), chunk.begin(), chunk.end());
  return file;
}

// This form writes 0 in the size field and has no length before the values; the parameter count in
// the header tells how many floats follow. Three values make 56 + 12 = 68 bytes.
inline Bytes ValueProgramFile(const std::vector<float>& values, const std::string& name) {
  Bytes file = ProgramHeaderBytes("FxCk", 0, static_cast<uint32_t>(values.size()), name);
  for (const float value : values) {
    file.resize(file.size() + 4);
    PutBigEndianFloat(file, file.size() - 4, value);
  }
  return file;
}

inline Bytes BankHeaderBytes(const char* formTag, uint32_t byteSize, uint32_t programs,
                             uint32_t current) {
  // The fields set below end at byte 32; the remaining 124 bytes stay zero.
  Bytes bytes(156, 0);
  PutText(bytes, 0, "CcnK");
  PutBigEndian(bytes, 4, byteSize);
  PutText(bytes, 8, formTag);
  PutBigEndian(bytes, 12, 2);
  PutBigEndian(bytes, 16, kUniqueId);
  PutBigEndian(bytes, 20, kVersionDecimal);
  PutBigEndian(bytes, 24, programs);
  PutBigEndian(bytes, 28, current);
  return bytes;
}

inline Bytes ChunkBankFile(const Bytes& chunk, uint32_t programs = 2, uint32_t current = 0) {
  // As in a program file, the size covers everything: 156 header bytes, 4 for the length and the
  // chunk.
  Bytes file =
      BankHeaderBytes("FBCh", static_cast<uint32_t>(chunk.size() + 160), programs, current);
  AppendBigEndian(file, static_cast<uint32_t>(chunk.size()));
  file.insert(file.end(), chunk.begin(), chunk.end());
  return file;
}

using NamedValues = std::pair<std::string, std::vector<double>>;
using NamedFloats = std::pair<std::string, std::vector<float>>;

// Presets as the plug-in base writes them: name length, name, initialized flag, state.
inline Bytes PresetsChunk(const std::vector<NamedValues>& presets) {
  Bytes bytes;
  for (const NamedValues& preset : presets) {
    // The length is stored in native byte order and counts the characters without a terminator, so
    // the name's bytes are followed directly by the flag.
    const int32_t length = static_cast<int32_t>(preset.first.size());
    const uint8_t* lengthBytes = reinterpret_cast<const uint8_t*>(&length);
    bytes.insert(bytes.end(), lengthBytes, lengthBytes + 4);
    bytes.insert(bytes.end(), preset.first.begin(), preset.first.end());
    bytes.push_back(1);
    const Bytes state = NativeDoubles(preset.second);
    bytes.insert(bytes.end(), state.begin(), state.end());
  }
  return bytes;
}

// Each program is a full record with its own 56-byte header, so two programs of three values make
// 156 + 2 * 68 = 292 bytes.
inline Bytes ValueBankFile(const std::vector<NamedFloats>& programs, uint32_t current = 0) {
  Bytes file = BankHeaderBytes("FxBk", 0, static_cast<uint32_t>(programs.size()), current);
  for (const NamedFloats& program : programs) {
    const Bytes record = ValueProgramFile(program.second, program.first);
    file.insert(file.end(), record.begin(), record.end());
  }
  return file;
}

// Three parameters over -100..100 and two presets: "Warm" (10, 20, 30), current, and
// "Cold" (-40, -50, -60); the live values are (1, 2, 3).
class ProgramFileTest : public ::testing::Test {
 protected:
  static constexpr int kParams = 3;
  static constexpr int kPresets = 2;

  // Preset 1 is filled before preset 0, which leaves preset 0 current. The last SetValues comes
  // after both, so the live values differ from either preset and a test can tell which of them it
  // got.
  explicit ProgramFileTest(bool doesChunks = true) : plugin(kParams, kPresets, doesChunks) {
    plugin.SetValues({-40, -50, -60});
    plugin.RestorePreset(1);
    plugin.ModifyCurrentPreset("Cold");
    plugin.SetValues({10, 20, 30});
    plugin.RestorePreset(0);
    plugin.ModifyCurrentPreset("Warm");
    plugin.SetValues({1, 2, 3});
    // Drops what the setup itself recorded, so a test sees just the events it causes.
    plugin.events.clear();
  }

  std::string PathOf(const char* name) const { return folder.Path() + "/" + name; }

  TempFolder folder;
  PeripheryPlugin plugin;
};

// The same values and presets, with chunk support switched off in the plug-in.
class ProgramFileValueFormTest : public ProgramFileTest {
 protected:
  ProgramFileValueFormTest() : ProgramFileTest(false) {}
};

}  // namespace plugfw_test
