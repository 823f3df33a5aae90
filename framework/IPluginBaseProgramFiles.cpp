// VST2 program (.fxp) and bank (.fxb) files of the plug-in base: big-endian headers
// around one float per parameter, or around one opaque chunk of state.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>

#include "framework/IPluginBase.h"
#include "framework/Mutex.h"
#include "framework/files/FileAccess.h"

namespace plugfw {

namespace {

constexpr int kProgramHeaderSize = 56;  // up to the values, or the chunk length
constexpr int kBankHeaderSize = 156;    // up to the program records, or the chunk length
constexpr int kChunkLengthSize = 4;
constexpr int kProgramNameSize = 28;
constexpr int kBankReservedSize = 124;
constexpr int32_t kProgramFormatVersion = 1;
constexpr int32_t kBankFormatVersion = 2;
// The chunk starts with "tffp" and this int32, both in the machine's byte order.
constexpr char kChunkPrefixTag[] = "tffp";
constexpr int32_t kChunkPrefixVersion = 65536;
constexpr int kChunkPrefixSize = 8;
// Files larger than this are neither written nor read.
constexpr long long kMaxFileSize = 256LL * 1024 * 1024;

// ---- Writing ----

// Appends big-endian fields; remembers whether every append succeeded.
class BigEndianWriter {
 public:
  explicit BigEndianWriter(StateChunk& out) : mOut(out) {}

  void Tag(const char* tag) { Bytes(tag, 4); }
  void Int32(int32_t value) {
    const uint32_t bits = static_cast<uint32_t>(value);
    const uint8_t bytes[4] = {static_cast<uint8_t>(bits >> 24), static_cast<uint8_t>(bits >> 16),
                              static_cast<uint8_t>(bits >> 8), static_cast<uint8_t>(bits)};
    Bytes(bytes, 4);
  }
  void Float(float value) {
    uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof(bits));
    Int32(static_cast<int32_t>(bits));
  }
  void Zeros(int count) {
    const uint8_t zeros[kBankReservedSize] = {};
    for (int left = count; left > 0; left -= kBankReservedSize) {
      Bytes(zeros, left < kBankReservedSize ? left : kBankReservedSize);
    }
  }
  // The name cut to 27 bytes (never inside a UTF-8 character), zero-filled to 28.
  void Name(const char* name) {
    char field[kProgramNameSize] = {};
    size_t length = name ? std::strlen(name) : 0;
    if (length >= kProgramNameSize) {
      length = kProgramNameSize - 1;
      while (length > 0 && (static_cast<unsigned char>(name[length]) & 0xC0) == 0x80) --length;
    }
    if (length > 0) std::memcpy(field, name, length);
    Bytes(field, kProgramNameSize);
  }
  void Bytes(const void* data, int size) {
    if (mOk && size > 0) mOk = mOut.PutBytes(data, size) >= 0;
  }
  bool Ok() const { return mOk; }

 private:
  StateChunk& mOut;
  bool mOk = true;
};

// The normalized value of the parameter as the file's float; 0 when it is not a number.
float NormalizedFloat(const IParam& param, double value) {
  if (!std::isfinite(value)) value = 0.0;
  const double normalized = param.ToNormalized(value);
  return std::isfinite(normalized) ? static_cast<float>(normalized) : 0.0f;
}

// The shared header of a program file and of a bank's program record.
void WriteProgramHeader(BigEndianWriter& out, const IPluginBase& plugin, int32_t byteSize,
                        const char* formTag, const char* name) {
  out.Tag("CcnK");
  out.Int32(byteSize);
  out.Tag(formTag);
  out.Int32(kProgramFormatVersion);
  out.Int32(plugin.GetUniqueId());
  out.Int32(plugin.GetPluginVersion(true));
  out.Int32(plugin.NParams());
  out.Name(name);
}

// The chunk of the chunk forms: prefix, then the state or the presets.
bool BuildChunk(const IPluginBase& plugin, bool presets, StateChunk& chunk) {
  if (chunk.PutBytes(kChunkPrefixTag, 4) < 0 || chunk.Put(kChunkPrefixVersion) < 0) return false;
  return presets ? plugin.SerializePresets(chunk) : plugin.SerializeState(chunk);
}

bool FitsFile(const StateChunk& chunk, int headerSize) {
  return chunk.Size() + static_cast<long long>(headerSize) <= kMaxFileSize;
}

bool BuildProgramFile(const IPluginBase& plugin, StateChunk& file) {
  BigEndianWriter out(file);
  const char* name = plugin.GetPresetName(plugin.GetCurrentPresetIdx());
  if (plugin.DoesChunks()) {
    StateChunk chunk;
    if (!BuildChunk(plugin, false, chunk) || !FitsFile(chunk, kProgramHeaderSize + 4)) return false;
    WriteProgramHeader(out, plugin, chunk.Size() + kProgramHeaderSize + kChunkLengthSize, "FPCh",
                       name);
    out.Int32(chunk.Size());
    out.Bytes(chunk.GetData(), chunk.Size());
    return out.Ok();
  }
  WriteProgramHeader(out, plugin, 0, "FxCk", name);
  for (int i = 0; i < plugin.NParams(); ++i) {
    const IParam* param = plugin.GetParam(i);
    out.Float(param ? NormalizedFloat(*param, param->Value()) : 0.0f);
  }
  return out.Ok();
}

// One program record of a value-form bank from the preset's stored values (the
// default state format: one native double per parameter; 0.0 past its end).
void WriteBankProgram(BigEndianWriter& out, const IPluginBase& plugin, const Preset& preset) {
  WriteProgramHeader(out, plugin, 0, "FxCk", preset.name);
  for (int j = 0; j < plugin.NParams(); ++j) {
    double value = 0.0;
    if (preset.state.Get(&value, j * static_cast<int>(sizeof(double))) < 0) value = 0.0;
    const IParam* param = plugin.GetParam(j);
    out.Float(param ? NormalizedFloat(*param, value) : 0.0f);
  }
}

bool BuildBankFile(const IPluginBase& plugin, StateChunk& file) {
  BigEndianWriter out(file);
  StateChunk chunk;
  if (plugin.DoesChunks()) {
    if (!BuildChunk(plugin, true, chunk) || !FitsFile(chunk, kBankHeaderSize + 4)) return false;
  }
  out.Tag("CcnK");
  out.Int32(plugin.DoesChunks() ? chunk.Size() + kBankHeaderSize + kChunkLengthSize : 0);
  out.Tag(plugin.DoesChunks() ? "FBCh" : "FxBk");
  out.Int32(kBankFormatVersion);
  out.Int32(plugin.GetUniqueId());
  out.Int32(plugin.GetPluginVersion(true));
  out.Int32(plugin.NPresets());
  out.Int32(plugin.GetCurrentPresetIdx());
  out.Zeros(kBankReservedSize);
  if (plugin.DoesChunks()) {
    out.Int32(chunk.Size());
    out.Bytes(chunk.GetData(), chunk.Size());
    return out.Ok();
  }
  for (int i = 0; i < plugin.NPresets(); ++i) {
    if (const Preset* preset = plugin.GetPreset(i)) WriteBankProgram(out, plugin, *preset);
  }
  return out.Ok() && FitsFile(file, 0);
}

// Saves the bytes as the whole file, as the plug-in saves every file (SaveWholeFile): a
// failed save keeps the file that was there.
bool WriteWholeFile(const char* path, const StateChunk& bytes) {
  return SaveWholeFile(path, bytes.GetData(), static_cast<size_t>(bytes.Size())) == FileSaveResult::kSaved;
}

// ---- Reading ----

// Closes the file when the object goes.
class ReadFile {
 public:
  explicit ReadFile(const char* path) : mFile(std::fopen(path, "rb")) {}
  ~ReadFile() {
    if (mFile) std::fclose(mFile);
  }
  ReadFile(const ReadFile&) = delete;
  ReadFile& operator=(const ReadFile&) = delete;

  FILE* Get() const { return mFile; }

 private:
  FILE* mFile;
};

// The whole file in one read; false when it cannot be opened or read, or is too large.
bool ReadWholeFile(const char* path, StateChunk& out) {
  ReadFile file(path);
  if (!file.Get() || std::fseek(file.Get(), 0, SEEK_END) != 0) return false;
  const long length = std::ftell(file.Get());
  if (length < 0 || length > kMaxFileSize || std::fseek(file.Get(), 0, SEEK_SET) != 0) return false;
  const int size = static_cast<int>(length);
  out.Resize(size);
  if (out.Size() != size) return false;
  return size == 0 || std::fread(out.GetData(), 1, static_cast<size_t>(size), file.Get()) ==
                          static_cast<size_t>(size);
}

bool HasTag(const StateChunk& file, long long pos, const char* tag) {
  return pos >= 0 && pos + 4 <= file.Size() && std::memcmp(file.GetData() + pos, tag, 4) == 0;
}

// The big-endian int32 at pos; false when it is not inside the file.
bool ReadInt32(const StateChunk& file, long long pos, int32_t* value) {
  if (pos < 0 || pos + 4 > file.Size()) return false;
  const uint8_t* p = file.GetData() + pos;
  const uint32_t bits = (static_cast<uint32_t>(p[0]) << 24) | (static_cast<uint32_t>(p[1]) << 16) |
                        (static_cast<uint32_t>(p[2]) << 8) | static_cast<uint32_t>(p[3]);
  *value = static_cast<int32_t>(bits);
  return true;
}

bool ReadFloat(const StateChunk& file, long long pos, float* value) {
  int32_t bits = 0;
  if (!ReadInt32(file, pos, &bits)) return false;
  std::memcpy(value, &bits, sizeof(*value));
  return true;
}

// A program header (file or bank record) at base.
struct ProgramHeader {
  bool isCcnK = false;
  char formTag[5] = {};
  int32_t formatVersion = 0;
  int32_t uniqueId = 0;
  int32_t paramCount = 0;
  char name[kProgramNameSize + 1] = {};  // 28 bytes without a NUL read as 28 bytes
};

bool ReadProgramHeader(const StateChunk& file, long long base, ProgramHeader& header) {
  if (base < 0 || base + kProgramHeaderSize > file.Size()) return false;
  header.isCcnK = HasTag(file, base, "CcnK");
  std::memcpy(header.formTag, file.GetData() + base + 8, 4);
  ReadInt32(file, base + 12, &header.formatVersion);
  ReadInt32(file, base + 16, &header.uniqueId);
  ReadInt32(file, base + 24, &header.paramCount);
  std::memcpy(header.name, file.GetData() + base + 28, kProgramNameSize);
  return true;
}

// Position of the state in a chunk-form file whose chunk length stands at lengthPos:
// past the prefix when there is one. -1 when the length does not describe the rest of
// the file exactly.
int ChunkStatePosition(const StateChunk& file, int lengthPos) {
  int32_t length = 0;
  if (!ReadInt32(file, lengthPos, &length) || length < 0) return -1;
  const long long start = static_cast<long long>(lengthPos) + kChunkLengthSize;
  if (start + length != file.Size()) return -1;
  if (length >= kChunkPrefixSize && HasTag(file, start, kChunkPrefixTag)) {
    return static_cast<int>(start + kChunkPrefixSize);
  }
  return static_cast<int>(start);
}

// True when the floats at pos are all numbers and lie inside the file.
bool HasFiniteFloats(const StateChunk& file, long long pos, int count) {
  for (int i = 0; i < count; ++i) {
    float value = 0.0f;
    if (!ReadFloat(file, pos + 4LL * i, &value) || !std::isfinite(value)) return false;
  }
  return true;
}

void ApplyNormalizedFloats(IPluginBase& plugin, const StateChunk& file, long long pos) {
  for (int i = 0; i < plugin.NParams(); ++i) {
    float value = 0.0f;
    ReadFloat(file, pos + 4LL * i, &value);
    if (IParam* param = plugin.GetParam(i)) param->SetNormalized(static_cast<double>(value));
  }
}

long long ValueProgramSize(const IPluginBase& plugin) {
  return kProgramHeaderSize + 4LL * plugin.NParams();
}

// A value-form bank whose every record can be applied: no more programs than presets,
// records with the right tags, version and parameter count, only numbers, and a length
// that holds exactly the records.
bool IsLoadableValueBank(const IPluginBase& plugin, const StateChunk& file, int programCount) {
  if (programCount > plugin.NPresets()) return false;
  const int count = programCount > 0 ? programCount : 0;
  const long long recordSize = ValueProgramSize(plugin);
  if (kBankHeaderSize + recordSize * count != file.Size()) return false;
  for (int i = 0; i < count; ++i) {
    const long long base = kBankHeaderSize + recordSize * i;
    ProgramHeader record;
    if (!ReadProgramHeader(file, base, record)) return false;
    if (!record.isCcnK || std::strcmp(record.formTag, "FxCk") != 0 ||
        record.formatVersion != kProgramFormatVersion || record.paramCount != plugin.NParams()) {
      return false;
    }
    if (!HasFiniteFloats(file, base + kProgramHeaderSize, plugin.NParams())) return false;
  }
  return true;
}

// What a load may change: the preset slots, the current preset index and the plug-in's
// state. Restore puts them back as they were when Save ran.
class LoadRollback {
 public:
  LoadRollback(IPluginBase& plugin, PointerList<Preset>& presets, int32_t& currentPresetIdx)
      : mPlugin(plugin), mPresets(presets), mCurrentPresetIdx(currentPresetIdx) {}
  ~LoadRollback() { mSavedPresets.Empty(true); }
  LoadRollback(const LoadRollback&) = delete;
  LoadRollback& operator=(const LoadRollback&) = delete;

  // False when the copies cannot be made.
  bool Save() {
    mSavedIdx = mCurrentPresetIdx;
    if (!mPlugin.SerializeState(mSavedState)) return false;
    for (int i = 0; i < mPresets.GetSize(); ++i) {
      const Preset* preset = mPresets.Get(i);
      Preset* copy = preset ? new (std::nothrow) Preset(*preset) : nullptr;
      const bool copied = !preset || (copy && copy->state.Size() == preset->state.Size());
      if (!copied || !mSavedPresets.Add(copy)) {
        delete copy;
        return false;
      }
    }
    return true;
  }

  void Restore() {
    // Each slot takes its saved record back; the list keeps its room, so nothing is
    // allocated here.
    for (int i = mSavedPresets.GetSize() - 1; i >= 0; --i) {
      Preset* saved = mSavedPresets.Get(i);
      mSavedPresets.Delete(i);
      Preset* changed = mPresets.Get(i);
      mPresets.Delete(i);
      mPresets.Insert(i, saved);
      delete changed;
    }
    mCurrentPresetIdx = mSavedIdx;
    StateChunk now;
    const bool unchanged =
        mPlugin.SerializeState(now) && now.Size() == mSavedState.Size() &&
        std::memcmp(now.GetData(), mSavedState.GetData(), static_cast<size_t>(now.Size())) == 0;
    if (!unchanged) mPlugin.UnserializeState(mSavedState, 0);
  }

 private:
  IPluginBase& mPlugin;
  PointerList<Preset>& mPresets;
  int32_t& mCurrentPresetIdx;
  PointerList<Preset> mSavedPresets;
  int32_t mSavedIdx = 0;
  StateChunk mSavedState;
};

}  // namespace

// A file holds one state: it is built in one step against a restore (under the parameter
// lock the restore holds) and written once the lock is left.
bool IPluginBase::SaveProgramAsFXP(const char* path) const {
  if (!path || !*path) return false;
  StateChunk file;
  bool built = false;
  {
    MutexLock lock(ParamLock());
    built = BuildProgramFile(*this, file);
  }
  return built && WriteWholeFile(path, file);
}

bool IPluginBase::SaveBankAsFXB(const char* path) const {
  if (!path || !*path) return false;
  StateChunk file;
  bool built = false;
  {
    MutexLock lock(ParamLock());
    built = BuildBankFile(*this, file);
  }
  return built && WriteWholeFile(path, file);
}

bool IPluginBase::LoadProgramFromFXP(const char* path) {
  if (!path || !*path) return false;
  StateChunk file;
  ProgramHeader header;
  if (!ReadWholeFile(path, file) || !ReadProgramHeader(file, 0, header)) return false;
  if (!header.isCcnK || header.formatVersion != kProgramFormatVersion ||
      header.uniqueId != GetUniqueId()) {
    return false;
  }
  const bool chunkForm = DoesChunks() && std::strcmp(header.formTag, "FPCh") == 0;
  const bool valueForm = !chunkForm && std::strcmp(header.formTag, "FxCk") == 0;
  int statePos = -1;
  if (chunkForm) {
    statePos = ChunkStatePosition(file, kProgramHeaderSize);
    if (statePos < 0) return false;
  } else if (valueForm) {
    if (header.paramCount != NParams() || file.Size() != ValueProgramSize(*this) ||
        !HasFiniteFloats(file, kProgramHeaderSize, NParams())) {
      return false;
    }
  } else {
    return false;
  }

  // Held and taken into effect in one step: no other thread's change lands in between. The
  // host is told the values of that step, whatever a block changes after it.
  bool applied = false;
  TypedBuffer<double> told;
  {
    MutexLock lock(ParamLock());
    applied = ApplyProgram(file, statePos, header.name);
    if (applied) TakeValuesToTell(told);
  }
  if (!applied) return false;
  NotifyHostRestoredParams(told);
  return true;
}

bool IPluginBase::ApplyProgram(const StateChunk& file, int statePos, const char* name) {
  LoadRollback rollback(*this, mPresets, mCurrentPresetIdx);
  if (!rollback.Save()) return false;
  if (statePos >= 0) {
    if (UnserializeState(file, statePos) != file.Size()) {
      rollback.Restore();
      return false;
    }
  } else {
    ApplyNormalizedFloats(*this, file, kProgramHeaderSize);
  }
  ModifyCurrentPreset(name);
  if (GetPreset(mCurrentPresetIdx) && !RestorePreset(mCurrentPresetIdx)) {
    rollback.Restore();
    return false;
  }
  return true;
}

bool IPluginBase::LoadBankFromFXB(const char* path) {
  if (!path || !*path) return false;
  StateChunk file;
  if (!ReadWholeFile(path, file) || file.Size() < kBankHeaderSize) return false;
  int32_t uniqueId = 0;
  int32_t programCount = 0;
  int32_t currentProgram = 0;
  ReadInt32(file, 16, &uniqueId);
  ReadInt32(file, 24, &programCount);
  ReadInt32(file, 28, &currentProgram);
  if (!HasTag(file, 0, "CcnK") || uniqueId != GetUniqueId()) return false;
  const bool chunkForm = DoesChunks() && HasTag(file, 8, "FBCh");
  const bool valueForm = !chunkForm && HasTag(file, 8, "FxBk");
  int statePos = -1;
  if (chunkForm) {
    statePos = ChunkStatePosition(file, kBankHeaderSize);
    if (statePos < 0) return false;
  } else if (!valueForm || !IsLoadableValueBank(*this, file, programCount)) {
    return false;
  }

  // Held and taken into effect in one step, as a program is.
  bool applied = false;
  TypedBuffer<double> told;
  {
    MutexLock lock(ParamLock());
    applied = ApplyBank(file, statePos, programCount, currentProgram);
    if (applied) TakeValuesToTell(told);
  }
  if (!applied) return false;
  NotifyHostRestoredParams(told);
  return true;
}

bool IPluginBase::ApplyBank(const StateChunk& file, int statePos, int programCount, int currentProgram) {
  LoadRollback rollback(*this, mPresets, mCurrentPresetIdx);
  if (!rollback.Save()) return false;
  if (statePos >= 0) {
    if (UnserializePresets(file, statePos) == file.Size()) return true;
    rollback.Restore();
    return false;
  }
  const long long recordSize = ValueProgramSize(*this);
  for (int i = 0; i < programCount; ++i) {
    const long long base = kBankHeaderSize + recordSize * i;
    ProgramHeader record;
    ReadProgramHeader(file, base, record);
    if (!RestorePreset(i)) {
      rollback.Restore();
      return false;
    }
    ApplyNormalizedFloats(*this, file, base + kProgramHeaderSize);
    ModifyCurrentPreset(record.name);
  }
  if (GetPreset(currentProgram) && !RestorePreset(currentProgram)) {
    rollback.Restore();
    return false;
  }
  return true;
}

}  // namespace plugfw
