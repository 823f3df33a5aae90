/*
 * Writes and reads a plug-in state block, a 28-byte tagged header around a length-prefixed
 * parameter text that IXMLParameters produces and parses. Saving appends the header with zero
 * sizes, then the text, and goes back to fill in both sizes once the length is known. Restoring
 * and comparing share one header check, which yields either the position after the block or the
 * answer to hand back. No state is kept between calls; positions are byte offsets into the chunk.
 */
#include "plugin/state/IExtSerializer.h"

#include <climits>
#include <cstring>

#include "plugin/state/IXMLParameters.h"

namespace {

constexpr int kOuterSizeOffset = 4;
constexpr int kOuterVersionOffset = 8;
constexpr int kMiddleTagOffset = 12;
constexpr int kInnerTagOffset = 16;
constexpr int kInnerSizeOffset = 20;
constexpr int kInnerVersionOffset = 24;
constexpr int kTextOffset = 28;
// Each size counts from its own version field onward, so these bases equal the two version
// offsets.
constexpr int kOuterSizeBase = 8;
constexpr int kInnerSizeBase = 24;

void EncodeInt32(int32_t value, uint8_t (&bytes)[4]) {
  // Shifting the unsigned form gives a fixed byte order on any host: 300 becomes 2C 01 00 00.
  const uint32_t bits = static_cast<uint32_t>(value);
  for (int i = 0; i < 4; ++i) bytes[i] = static_cast<uint8_t>(bits >> (8 * i));
}

bool AppendedInt32(plugfw::StateChunk& chunk, int32_t value) {
  uint8_t bytes[4];
  EncodeInt32(value, bytes);
  return chunk.PutBytes(bytes, 4) > 0;
}

bool AppendedTag(plugfw::StateChunk& chunk, const char* tag) { return chunk.PutBytes(tag, 4) > 0; }

void PatchInt32(plugfw::StateChunk& chunk, int64_t pos, int32_t value) {
  // Positions are 64-bit so that pos + 4 cannot wrap near INT_MAX. A field cut off by a failed
  // append is left alone.
  if (pos < 0 || pos + 4 > chunk.Size()) return;
  uint8_t bytes[4];
  EncodeInt32(value, bytes);
  std::memcpy(chunk.GetData() + pos, bytes, 4);
}

void AppendPadWhenOdd(plugfw::StateChunk& chunk, int64_t size) {
  if (size % 2 != 0) chunk.Put(static_cast<uint8_t>(0));
}

bool ReadInt32(const plugfw::StateChunk& chunk, int64_t pos, int32_t* value) {
  if (pos < 0 || pos + 4 > chunk.Size()) return false;
  const uint8_t* bytes = chunk.GetData() + pos;
  *value = static_cast<int32_t>(
      static_cast<uint32_t>(bytes[0]) | (static_cast<uint32_t>(bytes[1]) << 8) |
      (static_cast<uint32_t>(bytes[2]) << 16) | (static_cast<uint32_t>(bytes[3]) << 24));
  return true;
}

bool HasTag(const plugfw::StateChunk& chunk, int64_t pos, const char* tag) {
  if (pos < 0 || pos + 4 > chunk.Size()) return false;
  return std::memcmp(chunk.GetData() + pos, tag, 4) == 0;
}

}  // namespace

int IExtSerializer::BeginBlock(plugfw::StateChunk& chunk, bool* headerWritten) {
  const int start = chunk.Size();
  bool written = AppendedTag(chunk, "RIFF");
  AppendedInt32(chunk, 0);  // outer size, patched by EndBlock
  // The append stands left of && so that it runs even after an earlier failure.
  written = AppendedInt32(chunk, kBlockVersion) && written;
  written = AppendedTag(chunk, "TPCM") && written;
  written = AppendedTag(chunk, "TPCS") && written;
  AppendedInt32(chunk, 0);  // inner size, patched by EndBlock
  written = AppendedInt32(chunk, kBlockVersion) && written;
  if (headerWritten) *headerWritten = written;
  return start;
}

void IExtSerializer::EndBlock(plugfw::StateChunk& chunk, int blockStart) {
  // Must be measured before the pad, which the inner size leaves out but the outer size includes.
  // With a block at 0 and 101 text bytes the chunk ends at 133: inner size 109, one pad byte,
  // outer size 126.
  const int64_t innerSize = static_cast<int64_t>(chunk.Size()) - (blockStart + kInnerSizeBase);
  PatchInt32(chunk, static_cast<int64_t>(blockStart) + kInnerSizeOffset,
             static_cast<int32_t>(innerSize));
  AppendPadWhenOdd(chunk, innerSize);
  const int64_t outerSize = static_cast<int64_t>(chunk.Size()) - (blockStart + kOuterSizeBase);
  PatchInt32(chunk, static_cast<int64_t>(blockStart) + kOuterSizeOffset,
             static_cast<int32_t>(outerSize));
  AppendPadWhenOdd(chunk, outerSize);
}

bool IExtSerializer::SerializeChunk(const plugfw::IPluginBase& plugin, plugfw::StateChunk& chunk) {
  bool headerWritten = false;
  const int start = BeginBlock(chunk, &headerWritten);
  const bool textWritten = IXMLParameters::SerializeParams2XMLString(plugin, chunk);
  // Runs even when the text failed, so the sizes describe whatever was appended.
  EndBlock(chunk, start);
  return headerWritten && textWritten;
}

namespace {

// Reads the header of the block at start. True when it holds a document of this kind and
// version, with *end the position after the block; otherwise false with *result what a
// reader answers (see UnserializeChunk).
bool ReadBlockHeader(const plugfw::StateChunk& chunk, int start, int64_t* end, int* result) {
  // The result is set ahead of each check, so a failing check returns the answer already stored.
  // Its int sums cannot overflow, because the bytes before each offset were found inside the chunk
  // first.
  const int64_t p = start;
  *result = start;
  if (chunk.Size() == 0 || !HasTag(chunk, p, "RIFF")) return false;
  *result = -1;
  int32_t outerSize = 0;
  int32_t outerVersion = 0;
  if (!ReadInt32(chunk, p + kOuterSizeOffset, &outerSize) ||
      !ReadInt32(chunk, p + kOuterVersionOffset, &outerVersion)) {
    return false;
  }
  *result = start + kMiddleTagOffset;
  if (outerVersion != IExtSerializer::kBlockVersion ||
      !HasTag(chunk, p + kMiddleTagOffset, "TPCM")) {
    return false;
  }
  *result = start + kInnerTagOffset;
  if (!HasTag(chunk, p + kInnerTagOffset, "TPCS")) return false;
  *result = -1;
  int32_t innerSize = 0;
  int32_t innerVersion = 0;
  if (!ReadInt32(chunk, p + kInnerSizeOffset, &innerSize) ||
      !ReadInt32(chunk, p + kInnerVersionOffset, &innerVersion)) {
    return false;
  }
  *result = start + kTextOffset;
  // A zero inner size is the placeholder of a block that EndBlock never completed.
  if (innerSize == 0 || innerVersion != IExtSerializer::kBlockVersion) return false;
  // The outer size is taken as stored, but the position after the block must be one.
  *end = p + kOuterSizeBase + outerSize + (outerSize % 2 != 0 ? 1 : 0);
  *result = -1;
  // The INT_MAX bound lets callers narrow the end to int without loss.
  return outerSize >= 0 && *end <= INT_MAX;
}

}  // namespace

int IExtSerializer::UnserializeChunk(plugfw::IPluginBase& plugin, const plugfw::StateChunk& chunk,
                                     int start, bool useFilter, const PresetParamEntry* table) {
  int64_t end = 0;
  int result = -1;
  if (!ReadBlockHeader(chunk, start, &end, &result)) return result;
  const int applied = IXMLParameters::UnSerializeXMLString2Params(
      plugin, chunk, start + kTextOffset, useFilter, table);
  // The text reader's position stops before any pad, so the header's end is returned instead: 134,
  // not 133, for 101 text bytes at start 0.
  return applied > 0 ? static_cast<int>(end) : -1;
}

plugfw::StateReading IExtSerializer::ReadChunk(const plugfw::IPluginBase& plugin,
                                               const plugfw::StateChunk& chunk, int start,
                                               bool useFilter, const PresetParamEntry* table) {
  plugfw::StateReading reading;
  int64_t end = 0;
  if (!ReadBlockHeader(chunk, start, &end, &reading.end)) return reading;
  reading.end = -1;
  bool equal = false;
  const int read = IXMLParameters::CompareXMLString2Params(plugin, chunk, start + kTextOffset,
                                                           useFilter, table, &equal);
  // A rejected document leaves the end at -1 and the other fields at their defaults.
  if (read <= 0) return reading;
  reading.end = static_cast<int>(end);
  reading.holdsState = true;
  reading.changes = !equal;
  return reading;
}
