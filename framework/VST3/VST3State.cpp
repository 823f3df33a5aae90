// The component state stream: the plug-in's state chunk followed by the int32 bypass flag
// (little-endian, 1 bypassed, 0 not).
#include <algorithm>

#include "framework/HeapBuffer.h"
#include "framework/Mutex.h"
#include "framework/StateChunk.h"
#include "framework/VST3/IPluginVST3.h"
#include "framework/VST3/VST3HostBoundary.h"
#include "pluginterfaces/base/ibstream.h"

namespace plugfw {

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace {

constexpr int kReadPieceSize = 128;
constexpr int kBypassFlagSize = 4;
constexpr HostId kHostWavelab = 31;
constexpr HostId kHostWavelabElements = 32;

bool WriteAll(IBStream& stream, const uint8_t* data, int size) {
  int done = 0;
  while (done < size) {
    int32 written = 0;
    const tresult result =
        stream.write(const_cast<uint8_t*>(data + done), size - done, &written);
    if (result != kResultOk || written <= 0 || written > size - done) return false;
    done += written;
  }
  return true;
}

// Appends everything from the stream's position to its end. False when the data would be
// larger than the limit or cannot be stored.
bool ReadToEnd(IBStream& stream, StateChunk& chunk, bool ignoreReadErrors) {
  uint8_t piece[kReadPieceSize];
  for (;;) {
    int32 got = 0;
    const tresult result = stream.read(piece, kReadPieceSize, &got);
    if (result != kResultOk && !ignoreReadErrors) return true;
    got = std::min(std::max(got, 0), kReadPieceSize);
    if (got == 0) return true;
    if (chunk.Size() > IPluginVST3::kMaxStateSize - got) return false;
    if (chunk.PutBytes(piece, got) < 0) return false;
  }
}

// The flag right after the plug-in's chunk; only 0 and 1 are flags.
bool ReadBypassFlag(const StateChunk& chunk, int position, int32_t& flag) {
  if (position <= 0 || position > chunk.Size() - kBypassFlagSize) return false;
  const uint8_t* bytes = chunk.GetData() + position;
  const uint32_t value = static_cast<uint32_t>(bytes[0]) | (static_cast<uint32_t>(bytes[1]) << 8) |
                         (static_cast<uint32_t>(bytes[2]) << 16) |
                         (static_cast<uint32_t>(bytes[3]) << 24);
  if (value > 1) return false;
  flag = static_cast<int32_t>(value);
  return true;
}

}  // namespace

tresult IPluginVST3::getComponentStateForHost(IBStream* stream) try {
  VST3HostCall call(*this);
  if (!stream) return kResultFalse;
  StateChunk chunk;
  if (!SerializeState(chunk)) return kResultFalse;
  const uint8_t flag[kBypassFlagSize] = {static_cast<uint8_t>(GetBypassed() ? 1 : 0), 0, 0, 0};
  if (!WriteAll(*stream, chunk.GetData(), chunk.Size())) return kResultFalse;
  if (!WriteAll(*stream, flag, kBypassFlagSize)) return kResultFalse;
  return kResultOk;
} catch (...) {
  return VST3HostEntryResult();
}

tresult IPluginVST3::setComponentStateFromHost(IBStream* stream) try {
  VST3HostCall call(*this);
  return RestoreComponentState(stream) ? kResultOk : kResultFalse;
} catch (...) {
  return VST3HostEntryResult();
}

// The stream is checked whole before anything of it is applied: a state of the plug-in
// followed by its flag. A stream refused here leaves the plug-in, its sound included, as it
// was; one that passes is applied once.
bool IPluginVST3::RestoreComponentState(IBStream* stream) {
  if (!stream) return false;
  int64 start = 0;
  const bool knowsStart = stream->tell(&start) == kResultOk && start >= 0;

  const bool ignoreReadErrors =
      GetHostId() == kHostWavelab || GetHostId() == kHostWavelabElements;
  StateChunk chunk;
  if (!ReadToEnd(*stream, chunk, ignoreReadErrors)) return false;

  const StateReading reading = ReadSerializedState(chunk, 0);
  int32_t bypassFlag = 0;
  if (!reading.holdsState || !ReadBypassFlag(chunk, reading.end, bypassFlag)) return false;
  // One step against the audio thread: a block's values land wholly before the restore or
  // wholly after it, and the host is told the restored values, whatever lands after them.
  TypedBuffer<double> told;
  {
    MutexLock lock(ParamLock());
    if (UnserializeState(chunk, 0) != reading.end) return false;
    TakeValuesToTell(told);
  }
  // The plug-in has its new state: a stream that throws here only keeps its position.
  if (knowsStart) {
    VST3ContainHostCall(kInternalError, [&] {
      return stream->seek(start + reading.end + kBypassFlagSize, IBStream::kIBSeekSet, nullptr);
    });
  }
  PushRestoredStateToHost(bypassFlag, told);
  return true;
}

void IPluginVST3::PushRestoredStateToHost(int32_t bypassFlag, const TypedBuffer<double>& told) {
  for (int i = 0; i < NParams(); ++i) SetExportedParamValue(static_cast<ParamID>(i), ValueToTell(told, i));
  if (IPluginVST3BypassParameter* bypass = GetBypassParameter()) {
    SetExportedParamValue(bypass->getInfo().id, static_cast<double>(bypassFlag));
  }
  OnStateRestored();
  // Inside the host's restore call, on its thread: a host takes these as the restored
  // state's values, where an edit arriving later would be a user's.
  for (int i = 0; i < NParams(); ++i) NotifyHostParamValue(i, ValueToTell(told, i));
}

}  // namespace plugfw
