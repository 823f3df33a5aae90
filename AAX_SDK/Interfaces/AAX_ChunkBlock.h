// The chunk record the host passes for saving and restoring state: a 56-byte header
// followed by the data bytes.
#pragma once

#include <cstddef>
#include <cstdint>

struct AAX_ChunkBlock {
  int32_t fSize;              // data bytes
  int32_t fVersion;
  int32_t fManufacturerID;    // the three identifiers are the host's
  int32_t fProductID;
  int32_t fPlugInID;
  uint32_t fChunkID;          // four-character code
  char fName[32];
  char fData[1];              // fSize bytes
};

static_assert(offsetof(AAX_ChunkBlock, fChunkID) == 20, "chunk id at offset 20");
static_assert(offsetof(AAX_ChunkBlock, fName) == 24, "chunk name at offset 24");
static_assert(offsetof(AAX_ChunkBlock, fData) == 56, "chunk data at offset 56");

// Bytes to allocate for a record that carries dataSize data bytes.
constexpr size_t AAX_ChunkBlockBytes(size_t dataSize) { return offsetof(AAX_ChunkBlock, fData) + dataSize; }
