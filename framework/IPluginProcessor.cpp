/*
 * Runs a plug-in's audio in doubles between host buffers and a virtual ProcessBlock. Each channel
 * record refers to one entry, its slot, in a per-direction pointer array; the entry points either
 * at the channel's own scratch buffer or straight into host memory, and much of the code branches
 * on which of the two it is. The constructor sizes the channel lists from the parsed
 * configurations, and SetBlockSize must then give the scratch buffers a length. For each block the
 * caller sets connections, attaches host buffers and starts one run; the runs share RunBlock,
 * which splits long blocks, converts floats and chooses processing or bypass.
 */
#include "framework/IPluginProcessor.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "framework/SampleConversion.h"

namespace plugfw {

namespace {

constexpr int kLabelLimit = 32;
constexpr ChannelDirection kDirections[] = {kInputDirection, kOutputDirection};

// Null pointers and counts of zero or less are ignored, so callers such as SilenceHostOutputs can
// pass a host pointer without testing it first.
void ZeroSamples(double* samples, int count) {
  if (samples && count > 0) std::memset(samples, 0, static_cast<size_t>(count) * sizeof(double));
}

void ZeroSamples(float* samples, int count) {
  if (samples && count > 0) std::memset(samples, 0, static_cast<size_t>(count) * sizeof(float));
}

// Tells the two kinds of slot apart by address alone. A null slot equals an empty scratch buffer
// whose pointer is null, so LongestPiece tests for null before it asks this.
bool SlotOnScratch(const ChannelData& channel) { return *channel.slot == channel.scratch.Get(); }

// The first and one-past-last existing channel of a range.
void ClipRange(int first, int count, int channelCount, int& begin, int& end) {
  // Added as long long because first + count can exceed int. For 8 channels, first -1 and count 3
  // give last 2 and the range 0 to 2; first 10 gives begin 10 and end 8, so the callers' loops do
  // not run.
  const long long last = static_cast<long long>(first) + std::max(count, 0);
  begin = std::max(first, 0);
  end = static_cast<int>(std::min<long long>(last, channelCount));
}

}  // namespace

IPluginProcessor::IPluginProcessor(const PluginConfig& config)
    : mPlugType(config.plugType),
      mMidiIn(config.midiIn),
      mMidiOut(config.midiOut),
      mMPE(config.mpe),
      mLatency(config.latency) {
  int maxInputChannels = 0;
  int maxOutputChannels = 0;
  int maxInputBuses = 0;
  int maxOutputBuses = 0;
  // Parsing must come first: the maxima it finds over the configurations set how many channel
  // records are built. The scratch buffers get their length later, in SetBlockSize.
  ParseChannelIOString(config.channelIOString, mIOConfigs, maxInputChannels, maxOutputChannels,
                       maxInputBuses, maxOutputBuses);
  BuildChannels(kInputDirection, maxInputChannels);
  BuildChannels(kOutputDirection, maxOutputChannels);
}

// Host buffers reached through slots or hostFloat are borrowed, so nothing here frees them.
IPluginProcessor::~IPluginProcessor() {
  mInputChannels.Empty(true);
  mOutputChannels.Empty(true);
  mIOConfigs.Empty(true);
  delete mLatencyDelayLine;
}

// The pointer array gets its final size before any record is made, because each record keeps the
// address of its entry. Resizing the array later could move it and leave every slot dangling.
void IPluginProcessor::BuildChannels(ChannelDirection direction, int count) {
  TypedBuffer<double*>& pointers = ChannelPointers(direction);
  count = std::max(count, 0);
  pointers.Resize(count);
  // With fewer entries than asked for, the direction ends up with no channels at all rather than
  // with slots past the end of the array.
  if (pointers.GetSize() != count) pointers.Resize(0);
  count = pointers.GetSize();
  for (int i = 0; i < count; ++i) pointers.Get()[i] = nullptr;

  for (int i = 0; i < count; ++i) {
    ChannelData* channel = new (std::nothrow) ChannelData;
    // Running out of memory leaves a shorter channel list. The loops elsewhere count by NChannels,
    // the list's size, so the leftover null entries of the pointer array are not visited.
    if (!channel) return;
    channel->slot = pointers.Get() + i;
    if (!Channels(direction).Add(channel)) {
      delete channel;
      return;
    }
  }
}

// ---- Virtual operations ----

void IPluginProcessor::ProcessBlock(double** inputs, double** outputs, int nFrames) {
  if (!outputs || nFrames <= 0) return;
  // A null input array counts as no inputs, so every output that has a buffer is zeroed.
  const int nIn = inputs ? NChannels(kInputDirection) : 0;
  const int nOut = NChannels(kOutputDirection);
  for (int i = 0; i < nOut; ++i) {
    if (!outputs[i]) continue;
    if (i < nIn && inputs[i]) {
      // A host may pass the same buffer for input and output; the samples are then already in
      // place. memmove also copes with two buffers that partly overlap.
      if (inputs[i] != outputs[i]) {
        std::memmove(outputs[i], inputs[i], static_cast<size_t>(nFrames) * sizeof(double));
      }
    } else {
      ZeroSamples(outputs[i], nFrames);
    }
  }
}

void IPluginProcessor::ProcessMidiMsg(const MidiMessage& msg) { SendMidiMsg(msg); }

void IPluginProcessor::ProcessSysEx(const SysexMessage&) {}

void IPluginProcessor::OnReset() {}

void IPluginProcessor::OnActivate(bool) {}

bool IPluginProcessor::SendMidiMsgs(TypedBuffer<MidiMessage>& msgs) {
  bool allSent = true;
  const int count = msgs.GetSize();
  for (int i = 0; i < count; ++i) {
    // A failed message does not stop the loop; the later ones are still sent.
    if (!SendMidiMsg(msgs.Get()[i])) allSent = false;
  }
  return allSent;
}

bool IPluginProcessor::SendSysEx(const SysexMessage&) { return false; }

double IPluginProcessor::GetGainReductionDb() { return 0.0; }

// Indexes are printed as they come, from 0: two output buses are "Output 0" and "Output 1", and
// three input buses start at "Input 0". Exactly two inputs are named "Main" and "Aux" instead.
void IPluginProcessor::GetBusName(ChannelDirection direction, int busIndex, int busCount,
                                  TextBuffer& out) {
  if (direction == kOutputDirection) {
    if (busCount == 1) {
      out.Set("Output");
    } else {
      out.SetFormatted(kLabelLimit, "Output %i", busIndex);
    }
    return;
  }
  if (busCount == 1) {
    out.Set("Input");
  } else if (busCount == 2) {
    out.Set(busIndex == 0 ? "Main" : "Aux");
  } else {
    out.SetFormatted(kLabelLimit, "Input %i", busIndex);
  }
}

// Without a delay line only the reported number changes and bypass stays undelayed. With one, the
// new length is left pending until BypassPiece applies it.
void IPluginProcessor::SetLatency(int samples) {
  if (samples < 0) return;
  mLatency.store(samples, std::memory_order_release);
  if (mLatencyDelayLine) mLatencyDelayLine->SetLength(samples);
}

// ---- Channel configuration ----

bool IPluginProcessor::LegalIO(int nInputChannels, int nOutputChannels) const {
  for (int i = 0; i < NIOConfigs(); ++i) {
    const ChannelIOConfig* config = GetIOConfig(i);
    // Both sides have to match within one configuration. With 1 in/1 out and 2 in/2 out, asking
    // for (1, 2) fails although each count occurs somewhere, while (-1, 2) succeeds.
    const bool inputsMatch =
        nInputChannels < 0 || config->NChannels(kInputDirection) == nInputChannels;
    const bool outputsMatch =
        nOutputChannels < 0 || config->NChannels(kOutputDirection) == nOutputChannels;
    if (inputsMatch && outputsMatch) return true;
  }
  return false;
}

int IPluginProcessor::GetMaxBusCount(ChannelDirection direction, int* configIndexOut) const {
  int maxBuses = 0;
  int maxIndex = 0;
  for (int i = 0; i < NIOConfigs(); ++i) {
    const int buses = GetIOConfig(i)->NBuses(direction);
    // The >= lets later ties win: bus counts 1, 2, 2 give index 2.
    if (buses >= maxBuses) {
      maxBuses = buses;
      maxIndex = i;
    }
  }
  if (configIndexOut) *configIndexOut = maxIndex;
  return maxBuses;
}

int IPluginProcessor::MaxChannelsForBus(ChannelDirection direction, int busIndex) const {
  if (NIOConfigs() == 0) return 0;
  if (GetIOConfig(0)->ContainsWildcard(direction)) return -1;
  int maxChannels = 0;
  for (int i = 0; i < NIOConfigs(); ++i) {
    const BusInfo* bus = GetIOConfig(i)->GetBus(direction, busIndex);
    // A configuration that lacks this bus adds nothing, so a bus with 2 channels in one
    // configuration and absent from another gives 2.
    if (bus) maxChannels = std::max(maxChannels, static_cast<int>(bus->nChannels));
  }
  return maxChannels;
}

namespace {
bool BusesMatch(const ChannelIOConfig& config, ChannelDirection direction,
                const TypedBuffer<int>& channels) {
  const int count = channels.GetSize();
  // Comparing the counts first keeps every index below valid for both the configuration and the
  // list, which is why GetBus is used without a null test. An empty list matches a configuration
  // with no buses in that direction.
  if (config.NBuses(direction) != count) return false;
  for (int i = 0; i < count; ++i) {
    if (config.GetBus(direction, i)->nChannels != channels.Get()[i]) return false;
  }
  return true;
}
}  // namespace

int IPluginProcessor::FindIOConfig(const TypedBuffer<int>& inputBusChannels,
                                   const TypedBuffer<int>& outputBusChannels) const {
  for (int i = 0; i < NIOConfigs(); ++i) {
    const ChannelIOConfig& config = *GetIOConfig(i);
    if (BusesMatch(config, kInputDirection, inputBusChannels) &&
        BusesMatch(config, kOutputDirection, outputBusChannels)) {
      return i;
    }
  }
  return -1;
}

int IPluginProcessor::CountConnectedChannels(ChannelDirection direction) const {
  int count = 0;
  for (int i = 0; i < NChannels(direction); ++i) {
    if (GetChannelData(direction, i)->connected) ++count;
  }
  return count;
}

bool IPluginProcessor::IsChannelConnected(ChannelDirection direction, int index) const {
  const ChannelData* channel = GetChannelData(direction, index);
  return channel && channel->connected;
}

// ---- Block size ----

bool IPluginProcessor::GrowScratchBuffers(int nFrames) {
  for (ChannelDirection direction : kDirections) {
    for (int i = 0; i < NChannels(direction); ++i) {
      ChannelData& channel = *Channels(direction).Get(i);
      if (channel.scratch.GetSize() >= nFrames) continue;
      // Has to be read before Resize, which may move the storage; afterwards the slot's old
      // address could no longer be recognised as this buffer.
      const bool follow = SlotOnScratch(channel);
      channel.scratch.Resize(nFrames);
      if (follow) *channel.slot = channel.scratch.Get();
      if (channel.scratch.GetSize() == nFrames) continue;

      // Undo: every buffer goes back to the old size, which needs no allocation.
      for (ChannelDirection undoDirection : kDirections) {
        for (int k = 0; k < NChannels(undoDirection); ++k) {
          Channels(undoDirection).Get(k)->scratch.Resize(mBlockSize, false);
        }
      }
      return false;
    }
  }
  return true;
}

// Runs after growing has succeeded, and has no failure result because a buffer that cannot move is
// cut down in place. Slots on scratch are pointed at the buffer again in either case.
void IPluginProcessor::ShrinkScratchBuffers(int nFrames) {
  for (ChannelDirection direction : kDirections) {
    for (int i = 0; i < NChannels(direction); ++i) {
      ChannelData& channel = *Channels(direction).Get(i);
      if (channel.scratch.GetSize() <= nFrames) continue;
      const bool follow = SlotOnScratch(channel);
      channel.scratch.Resize(nFrames);
      // A shrink that could not move to a smaller block keeps the larger one.
      if (channel.scratch.GetSize() != nFrames) channel.scratch.Resize(nFrames, false);
      if (follow) *channel.slot = channel.scratch.Get();
    }
  }
}

bool IPluginProcessor::SetBlockSize(int nFrames) {
  if (nFrames < 0) return false;
  // An unchanged size returns before the zeroing, so the scratch buffers keep their contents.
  if (nFrames == mBlockSize) return true;
  if (!GrowScratchBuffers(nFrames)) return false;
  ShrinkScratchBuffers(nFrames);
  // Set only after both passes, since the undo in GrowScratchBuffers reads mBlockSize as the size
  // to return to.
  mBlockSize = nFrames;
  ZeroScratchBuffers();
  return true;
}

void IPluginProcessor::ZeroScratchBuffers() {
  for (ChannelDirection direction : kDirections) {
    for (int i = 0; i < NChannels(direction); ++i) {
      ChannelData& channel = *Channels(direction).Get(i);
      ZeroSamples(channel.scratch.Get(), std::min(mBlockSize, channel.scratch.GetSize()));
    }
  }
}

// ---- Connections and buffers ----

void IPluginProcessor::SetChannelConnections(ChannelDirection direction, int first, int count,
                                             bool connected) {
  int begin = 0;
  int end = 0;
  ClipRange(first, count, NChannels(direction), begin, end);
  for (int i = begin; i < end; ++i) {
    ChannelData& channel = *Channels(direction).Get(i);
    // Connecting a channel changes just the flag; its slot and host pointer stay as they were
    // until buffers are attached.
    channel.connected = connected;
    if (!connected) {
      *channel.slot = channel.scratch.Get();
      channel.hostFloat = nullptr;
    }
  }
}

void IPluginProcessor::AttachBuffers(ChannelDirection direction, int first, int count,
                                     float** hostBuffers, int nFrames) {
  if (!hostBuffers) return;
  int begin = 0;
  int end = 0;
  ClipRange(first, count, NChannels(direction), begin, end);
  // The host array is packed: it has entries for connected channels only. With channel 1 of 0 to 3
  // unconnected, channels 0, 2 and 3 take entries 0, 1 and 2.
  int next = 0;
  for (int i = begin; i < end; ++i) {
    ChannelData& channel = *Channels(direction).Get(i);
    if (!channel.connected) continue;
    channel.hostFloat = hostBuffers[next++];
    *channel.slot = channel.scratch.Get();
    if (direction != kInputDirection) continue;
    // Clamped to the scratch size, so only the start of a longer block is converted here; RunBlock
    // converts the rest from hostFloat piece by piece.
    const int frames = std::clamp(nFrames, 0, channel.scratch.GetSize());
    if (channel.hostFloat) {
      ConvertFloatToDouble(channel.scratch.Get(), channel.hostFloat, frames);
    } else {
      // An input without a host buffer must read as silence. ConvertInputsFromHost skips such
      // channels, so this zeroing is what supplies it.
      ZeroSamples(channel.scratch.Get(), frames);
    }
  }
}

void IPluginProcessor::AttachBuffersDouble(ChannelDirection direction, int first, int count,
                                           double** hostBuffers) {
  if (!hostBuffers) return;
  int begin = 0;
  int end = 0;
  ClipRange(first, count, NChannels(direction), begin, end);
  int next = 0;
  for (int i = begin; i < end; ++i) {
    ChannelData& channel = *Channels(direction).Get(i);
    if (!channel.connected) continue;
    double* host = hostBuffers[next++];
    *channel.slot = host ? host : channel.scratch.Get();
    // Drops any pointer from an earlier float attach, so a float run cannot write to that old
    // buffer.
    channel.hostFloat = nullptr;
  }
}

// ---- Block runs ----

void IPluginProcessor::ProcessAttachedBuffers(int nFrames) {
  RunBlock(nFrames, true, BlockWork::kProcess);
}

void IPluginProcessor::ProcessAttachedBuffersDouble(int nFrames) {
  RunBlock(nFrames, false, BlockWork::kProcess);
}

void IPluginProcessor::ProcessAttachedBuffersAccumulating(int nFrames) {
  RunBlock(nFrames, true, BlockWork::kProcessAccumulating);
}

void IPluginProcessor::CopyInputsToOutputs(int nFrames) {
  RunBlock(nFrames, true, BlockWork::kBypass);
}

void IPluginProcessor::CopyInputsToOutputsDouble(int nFrames) {
  RunBlock(nFrames, false, BlockWork::kBypass);
}

// Common path of all five runs. With 512-frame scratch buffers, a block of 1200 is run as 512, 512
// and 176, so ProcessBlock can be called several times per host block. If every slot is on a host
// buffer, the block runs in one piece.
void IPluginProcessor::RunBlock(int nFrames, bool floatHost, BlockWork work) {
  if (nFrames <= 0) return;
  const int longestPiece = LongestPiece(nFrames);
  if (longestPiece <= 0) {
    // An accumulating run adds to what the host already has, so adding nothing means leaving its
    // buffers untouched.
    if (work != BlockWork::kProcessAccumulating) SilenceHostOutputs(nFrames, floatHost);
    return;
  }

  // These are the slot arrays themselves, so ProcessBlock sees the advanced pointers of each piece
  // without fetching them again.
  double** inputs = GetChannelPointers(kInputDirection);
  double** outputs = GetChannelPointers(kOutputDirection);
  for (int done = 0; done < nFrames;) {
    const int frames = std::min(longestPiece, nFrames - done);
    if (floatHost) ConvertInputsFromHost(done, frames);
    if (work == BlockWork::kBypass) {
      BypassPiece(frames);
    } else {
      ProcessBlock(inputs, outputs, frames);
    }
    // Must come before the slots advance, because the conversion reads each output through its
    // slot. The host float pointers never move, hence the offset.
    if (floatHost) ConvertOutputsToHost(done, frames, work == BlockWork::kProcessAccumulating);
    AdvanceHostSlots(frames);
    done += frames;
  }
  // Takes back the sum of all advances, so the slots point at the start of the host buffers again
  // and another run can follow without a new attach.
  AdvanceHostSlots(-nFrames);
}

// Every slot must point somewhere; slots on scratch buffers limit the piece length.
int IPluginProcessor::LongestPiece(int nFrames) const {
  int longest = nFrames;
  for (ChannelDirection direction : kDirections) {
    for (int i = 0; i < NChannels(direction); ++i) {
      const ChannelData& channel = *GetChannelData(direction, i);
      // Zero makes RunBlock give up on the whole block; a scratch buffer of size 0 leads to the
      // same result. Code after this check can use slots without testing for null.
      if (!*channel.slot) return 0;
      if (SlotOnScratch(channel)) longest = std::min(longest, channel.scratch.GetSize());
    }
  }
  return longest;
}

void IPluginProcessor::ConvertInputsFromHost(int offset, int nFrames) {
  for (int i = 0; i < NChannels(kInputDirection); ++i) {
    ChannelData& channel = *Channels(kInputDirection).Get(i);
    if (channel.connected && channel.hostFloat && SlotOnScratch(channel)) {
      ConvertFloatToDouble(channel.scratch.Get(), channel.hostFloat + offset, nFrames);
    }
  }
}

void IPluginProcessor::ConvertOutputsToHost(int offset, int nFrames, bool accumulate) {
  for (int i = 0; i < NChannels(kOutputDirection); ++i) {
    ChannelData& channel = *Channels(kOutputDirection).Get(i);
    // Unconnected outputs and those without a host buffer are still processed into their slots,
    // but the result goes nowhere.
    if (!channel.connected || !channel.hostFloat) continue;
    float* host = channel.hostFloat + offset;
    const double* samples = *channel.slot;
    if (accumulate) {
      for (int k = 0; k < nFrames; ++k) host[k] += static_cast<float>(samples[k]);
    } else {
      ConvertDoubleToFloat(host, samples, nFrames);
    }
  }
}

// Slots on host buffers move on by nFrames (back with a negative count); slots on
// scratch buffers stay.
void IPluginProcessor::AdvanceHostSlots(int nFrames) {
  for (ChannelDirection direction : kDirections) {
    for (int i = 0; i < NChannels(direction); ++i) {
      ChannelData& channel = *Channels(direction).Get(i);
      if (!SlotOnScratch(channel)) *channel.slot += nFrames;
    }
  }
}

void IPluginProcessor::BypassPiece(int nFrames) {
  double** inputs = GetChannelPointers(kInputDirection);
  double** outputs = GetChannelPointers(kOutputDirection);
  const int nOut = NChannels(kOutputDirection);
  int written = 0;
  // The pending length is taken up here, on the thread that runs the block, so SetLength on
  // another thread does not change the delay in the middle of a piece.
  const int delay = mLatencyDelayLine ? mLatencyDelayLine->ApplyPendingLength() : 0;
  if (delay != 0) {
    written = mLatencyDelayLine->Process(inputs, outputs, nFrames);
  } else {
    written = std::min(NChannels(kInputDirection), nOut);
    for (int i = 0; i < written; ++i) {
      if (inputs[i] != outputs[i]) {
        std::memmove(outputs[i], inputs[i], static_cast<size_t>(nFrames) * sizeof(double));
      }
    }
  }
  // Process reports how many outputs it filled, and the rest are silenced. In the undelayed case,
  // 1 input and 2 outputs give written = 1, so output 1 is zeroed. The max keeps a negative count
  // from becoming an index.
  for (int i = std::max(written, 0); i < nOut; ++i) ZeroSamples(outputs[i], nFrames);
}

void IPluginProcessor::SilenceHostOutputs(int nFrames, bool floatHost) {
  for (int i = 0; i < NChannels(kOutputDirection); ++i) {
    ChannelData& channel = *Channels(kOutputDirection).Get(i);
    if (floatHost) {
      if (channel.connected) ZeroSamples(channel.hostFloat, nFrames);
    } else if (*channel.slot && !SlotOnScratch(channel)) {
      ZeroSamples(*channel.slot, nFrames);
    }
  }
}

// ---- Bypass delay ----

bool IPluginProcessor::CreateLatencyDelayLine(int length) {
  LatencyDelayLine* line =
      new (std::nothrow) LatencyDelayLine(NChannels(kInputDirection), NChannels(kOutputDirection));
  if (!line) return false;
  if (!line->Reserve(mLatencyReserve) || !line->SetLength(length)) {
    delete line;
    return false;
  }
  // Puts the length into force now instead of at the first bypassed piece.
  line->ApplyPendingLength();
  delete mLatencyDelayLine;
  mLatencyDelayLine = line;
  return true;
}

void IPluginProcessor::SetBypassed(bool bypassed) {
  // The exchange returns the previous state, so only a change from off to on restarts the delay;
  // setting true again leaves its contents alone. The flag does not redirect audio, since RunBlock
  // goes by the work it is given and the caller has to choose the bypass run.
  const bool was = mBypassed.exchange(bypassed, std::memory_order_acq_rel);
  if (bypassed && !was && mLatencyDelayLine) {
    mLatencyDelayLine->SetLength(mLatencyDelayLine->GetLength());
  }
}

bool IPluginProcessor::ReserveLatency(int maxSamples) {
  if (maxSamples < 0) return false;
  // Remembered even if the present line cannot reserve that much; CreateLatencyDelayLine asks for
  // it again on the next line.
  mLatencyReserve = maxSamples;
  return !mLatencyDelayLine || mLatencyDelayLine->Reserve(maxSamples);
}

// ---- Other ----

void IPluginProcessor::SetChannelLabel(ChannelDirection direction, int index, const char* format,
                                       bool zeroBased) {
  ChannelData* channel = Channels(direction).Get(index);
  if (!channel || !format) return;
  // The format should take exactly one int. "In %i" at index 0 gives "In 1", or "In 0" when
  // zeroBased.
  channel->label.SetFormatted(kLabelLimit, format, zeroBased ? index : index + 1);
}

const char* IPluginProcessor::GetChannelLabel(ChannelDirection direction, int index) const {
  const ChannelData* channel = GetChannelData(direction, index);
  return channel ? channel->label.Get() : "";
}

void IPluginProcessor::RestrictToStereo() {
  for (int i = 2; i < NChannels(kInputDirection); ++i) {
    ChannelData& channel = *Channels(kInputDirection).Get(i);
    channel.connected = false;
    channel.hostFloat = nullptr;
    *channel.slot = channel.scratch.Get();
  }
  // Only the flag changes for outputs; their slots and host pointers are kept.
  for (int i = 2; i < NChannels(kOutputDirection); ++i) {
    Channels(kOutputDirection).Get(i)->connected = true;
  }
}

double IPluginProcessor::GetSamplesPerBeat() const {
  // At 44100 Hz and a tempo of 120 this gives 22050. A tempo of zero or less gives 0 instead of a
  // division by zero or a negative length.
  return mTimeInfo.tempo > 0.0 ? mSampleRate * 60.0 / mTimeInfo.tempo : 0.0;
}

// The results are Audio Unit component types. MIDI input matters for type 0 alone, where it
// selects the effect type that receives MIDI; unknown types fall back to the plain effect.
int32_t IPluginProcessor::GetPluginTypeCode() const {
  switch (mPlugType) {
    case 1:
      return FourCharCode("aumu");
    case 2:
      return FourCharCode("aumi");
    case 0:
      return mMidiIn ? FourCharCode("aumf") : FourCharCode("aufx");
    default:
      return FourCharCode("aufx");
  }
}

}  // namespace plugfw
