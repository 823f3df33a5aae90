// Records that hold no state of the effect, or a cut one, made from a state block the effect
// saved: a restore must refuse each of them in both wrappers. An AAX chunk is the record
// alone; a VST3 stream follows it with the bypass flag, here 1, so a record whose header a
// reader skipped would turn the effect bypassed.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace refused_records {

struct Record {
  std::string what;
  std::vector<uint8_t> bytes;
};

inline void AppendInt32(std::vector<uint8_t>& bytes, int32_t value) {
  const uint32_t bits = static_cast<uint32_t>(value);
  for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(bits >> (8 * i)));
}

inline void AppendTag(std::vector<uint8_t>& bytes, const char* tag) { bytes.insert(bytes.end(), tag, tag + 4); }

inline int32_t Int32At(const std::vector<uint8_t>& bytes, size_t pos) {
  int32_t value = 0;
  if (pos + 4 <= bytes.size()) std::memcpy(&value, bytes.data() + pos, 4);
  return value;
}

// A block around the text (its length as a 32-bit count before it), with the sizes and pad
// bytes a writer gives it.
inline std::vector<uint8_t> BlockAround(const std::string& text) {
  const int32_t length = static_cast<int32_t>(text.size());
  const int32_t inner = 8 + length;
  const int32_t innerPad = inner % 2;
  const int32_t outer = 24 + length + innerPad;
  std::vector<uint8_t> bytes;
  AppendTag(bytes, "RIFF");
  AppendInt32(bytes, outer);
  AppendInt32(bytes, 1);
  AppendTag(bytes, "TPCM");
  AppendTag(bytes, "TPCS");
  AppendInt32(bytes, inner);
  AppendInt32(bytes, 1);
  AppendInt32(bytes, length);
  bytes.insert(bytes.end(), text.begin(), text.end());
  if (innerPad) bytes.push_back(0);
  return bytes;
}

// The records, each followed by `flag` (nothing for an AAX chunk). `block` is a whole state
// block the effect saved, without a flag.
inline std::vector<Record> Records(const std::vector<uint8_t>& block, const std::vector<uint8_t>& flag) {
  std::vector<Record> records;
  auto add = [&](const std::string& what, std::vector<uint8_t> bytes) {
    bytes.insert(bytes.end(), flag.begin(), flag.end());
    records.push_back({what, std::move(bytes)});
  };
  std::vector<uint8_t> bytes;
  // A block of another version: 12 bytes of header, nothing after it.
  AppendTag(bytes, "RIFF");
  AppendInt32(bytes, 4);
  AppendInt32(bytes, 2);
  add("a 12-byte block of version 2", bytes);
  // A RIFF/TPCM block of 16 bytes: no inner block.
  bytes.clear();
  AppendTag(bytes, "RIFF");
  AppendInt32(bytes, 8);
  AppendInt32(bytes, 1);
  AppendTag(bytes, "TPCM");
  add("a RIFF/TPCM block of 16 bytes", bytes);
  // The whole header, its inner block of size 0.
  bytes.clear();
  AppendTag(bytes, "RIFF");
  AppendInt32(bytes, 20);
  AppendInt32(bytes, 1);
  AppendTag(bytes, "TPCM");
  AppendTag(bytes, "TPCS");
  AppendInt32(bytes, 0);
  AppendInt32(bytes, 1);
  add("a 28-byte header with an inner size of 0", bytes);
  add("an inner block holding an empty text", BlockAround(""));
  // The effect's own document, cut in the middle; the sizes follow the cut text.
  const int32_t length = Int32At(block, 28);
  if (length > 0 && block.size() >= 32 + static_cast<size_t>(length)) {
    const std::string text(block.begin() + 32, block.begin() + 32 + length / 2);
    add("its document cut in half", BlockAround(text));
  }
  return records;
}

}  // namespace refused_records
