// The plug-in's state block: a RIFF-style header with the tags "RIFF", "TPCM" and
// "TPCS", two sizes and two versions, around the parameter document.
//
//   0  "RIFF"   4  outer size (bytes from 8 to the end of the inner pad)   8  1
//  12  "TPCM"  16  "TPCS"  20  inner size (8 + L)  24  1  28  L  32  L bytes of text
//  then a zero byte when the inner size is odd, and one when the outer size is odd.
//
// Integers are 32-bit little-endian; the text length is stored as StateChunk::PutString
// stores it.
#pragma once

#include "framework/IPluginBase.h"
#include "framework/StateChunk.h"
#include "plugin/state/PresetParamTable.h"

class IExtSerializer {
 public:
  static constexpr int32_t kBlockVersion = 1;

  // Appends one block of the live parameter values. On failure what was appended stays
  // and the result is false.
  static bool SerializeChunk(const plugfw::IPluginBase& plugin, plugfw::StateChunk& chunk);

  // Reads the block at start and applies it. Returns the position after the block; start
  // when no block starts there; start + 12, + 16 or + 28 for a block of another kind or
  // version (nothing applied); -1 when the header is cut off, its outer size is negative
  // or too large for a position, or the document is rejected (nothing applied).
  static int UnserializeChunk(plugfw::IPluginBase& plugin, const plugfw::StateChunk& chunk,
                              int start, bool useFilter, const PresetParamEntry* table);

  // Reads the block at start as UnserializeChunk does, applying nothing: the same position;
  // a state is read only from a block of this kind and version whose document is taken, and
  // it changes the state when applying it would set preset slot 0's name or a value to
  // another than the one in effect.
  static plugfw::StateReading ReadChunk(const plugfw::IPluginBase& plugin, const plugfw::StateChunk& chunk,
                                        int start, bool useFilter, const PresetParamEntry* table);

  // The two halves of a writer: the header with size placeholders, and the sizes patched
  // (with their pad bytes) once the text is in. BeginBlock returns the block's start and
  // sets headerWritten to whether every header field was appended.
  static int BeginBlock(plugfw::StateChunk& chunk, bool* headerWritten);
  static void EndBlock(plugfw::StateChunk& chunk, int blockStart);
};
