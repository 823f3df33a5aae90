/*
 * Hosts one effect: finds its procedures in the registered descriptions, makes the object, then
 * moves audio, parameter values and state between it and the caller. Create comes first, then
 * Initialize; a block renders only while the instance is initialised. For each block the calling
 * thread applies requested values and delivers packets, writes the buffers into a table of field
 * pointers, and waits while the audio thread runs the process procedure over that table. That wait
 * is what lets both threads use the same members without a lock around them. State travels as a
 * header followed by the chunk's bytes.
 */
#include "hosts/aax/EffectInstance.h"

#include <algorithm>
#include <cstring>

#include "platform/win32/standin_test.h"

namespace aaxhost {

namespace {

constexpr int32_t kCreateEffectParameters = 0;
constexpr int32_t kCreateEffectGui = 1;
constexpr int32_t kPropertyLatency = 56;
constexpr int32_t kPropertyInputStemFormat = 51;
constexpr int32_t kPropertyOutputStemFormat = 52;
constexpr size_t kGuardBytes = 64;
constexpr uint8_t kGuard = 0xA5;
// Milliseconds of UI time between blocks.
constexpr unsigned kIdleSliceMs = 1;

// The first entry with the id wins. A null map and a missing id both give the fallback, so callers
// cannot tell the two apart.
int32_t PropertyOf(const HostPropertyMap* map, int32_t id, int32_t fallback) {
  if (!map) return fallback;
  for (const auto& property : map->properties) {
    if (property.first == id) return property.second;
  }
  return fallback;
}

}  // namespace

// ---- AudioThread ----

AudioThread::AudioThread() : mThread([this] { Loop(); }) {}

AudioThread::~AudioThread() {
  {
    std::lock_guard<std::mutex> lock(mMutex);
    // Set under the mutex so that the loop cannot test the flag, miss the change and then sleep
    // through the notification.
    mStop = true;
  }
  mChanged.notify_all();
  mThread.join();
}

void AudioThread::Run(const std::function<void()>& job) {
  std::unique_lock<std::mutex> lock(mMutex);
  // Only the address is kept. The job may live on the caller's stack because Run does not return
  // before the job has finished.
  mJob = &job;
  mDone = false;
  mChanged.notify_all();
  mChanged.wait(lock, [this] { return mDone; });
}

void AudioThread::Loop() {
  std::unique_lock<std::mutex> lock(mMutex);
  for (;;) {
    // The same condition variable carries news both ways, a new job or stop to this thread and
    // completion to the caller, so each side waits with a predicate of its own.
    mChanged.wait(lock, [this] { return mStop || mJob != nullptr; });
    if (mStop) return;
    const std::function<void()>* job = mJob;
    // The job runs unlocked; the caller is still held in Run by mDone, not by the mutex.
    lock.unlock();
    (*job)();
    lock.lock();
    // Cleared before the next wait, or the loop would find the old pointer and run the finished
    // job again.
    mJob = nullptr;
    mDone = true;
    mChanged.notify_all();
  }
}

// ---- Render transport ----

Result HostRenderTransport::ReadTempo(double* bpm) const {
  // Each query is recorded before it is answered, and a null out pointer skips just that value
  // while the answer stays 0.
  reads.emplace_back("ReadTempo");
  if (bpm) *bpm = tempo;
  return 0;
}
Result HostRenderTransport::ReadMeter(int32_t* num, int32_t* den) const {
  reads.emplace_back("ReadMeter");
  if (num) *num = numerator;
  if (den) *den = denominator;
  return 0;
}
Result HostRenderTransport::ReadIsPlaying(bool* isPlaying) const {
  reads.emplace_back("ReadIsPlaying");
  if (isPlaying) *isPlaying = playing;
  return 0;
}
Result HostRenderTransport::ReadTickPosition(int64_t* out) const {
  reads.emplace_back("ReadTickPosition");
  if (out) *out = ticks;
  return 0;
}
Result HostRenderTransport::ReadLoop(bool* on, int64_t* start, int64_t* end) const {
  reads.emplace_back("ReadLoop");
  if (on) *on = loopOn;
  if (start) *start = loopStart;
  if (end) *end = loopEnd;
  return 0;
}
Result HostRenderTransport::ReadSamplePosition(int64_t* samples) const {
  reads.emplace_back("ReadSamplePosition");
  if (samples) *samples = samplePosition;
  return 0;
}

// ---- EffectInstance ----

EffectInstance::EffectInstance(Host& host, int channels)
    : mHost(host), mChannels(channels), mContext(kRenderFieldCount, nullptr) {
  // Every field starts on its own zeroed four-byte placeholder, so no entry of the table is null;
  // the fields with real storage are redirected below. The table holds addresses of members, which
  // is one reason the instance must not be copied.
  for (uint32_t field = 0; field < kRenderFieldCount; ++field) mContext[field] = mPlaceholders[field];
  mContext[kFieldBufferLength] = &mFrames;
  mContext[kFieldSampleRate] = &mSampleRate;
  // Converted to the interface pointer before it becomes void*, so that reading the entry back as
  // a MidiNode* yields the right address.
  mContext[kFieldTransport] = static_cast<MidiNode*>(&mTransportNode);
  mContext[kFieldPrivateData] = mPrivateData;
  mContext[kFieldStateNumber] = &mStateNumber;
}

EffectInstance::~EffectInstance() {
  if (mInitialized) Uninitialize();
  Release();
}

bool EffectInstance::Create(std::string& error) {
  for (HostCollection* collection : mHost.Collections()) {
    for (const HostCollection::Effect& effect : collection->effects) {
      // These two pointers are overwritten on each match, so the last procedure of a kind is the
      // one used, whereas the component search below keeps its first match.
      for (const auto& procedure : effect.descriptor->procedures) {
        if (procedure.kind == kCreateEffectParameters) {
          mCreate = reinterpret_cast<CreateProcedureFn>(procedure.procedure);
        }
        if (procedure.kind == kCreateEffectGui) {
          mCreateGui = reinterpret_cast<CreateProcedureFn>(procedure.procedure);
        }
      }
      for (HostComponentDescriptor* component : effect.descriptor->components) {
        if (component->procedures.empty()) continue;
        const HostPropertyMap* map = component->procedures.front().properties;
        const uint32_t stem = static_cast<uint32_t>(PropertyOf(map, kPropertyInputStemFormat, 0));
        // The low 16 bits of the stem format are compared with the channel count: 0x00030002 gives
        // 2 and fits a stereo instance. A component without the property reads as 0 channels. Once
        // mProcess is set, later components are passed over.
        if (static_cast<int>(stem & 0xFFFF) != mChannels || mProcess) continue;
        mStemFormat = stem;
        mDeclaredLatency = PropertyOf(map, kPropertyLatency, 0);
        mProcess = reinterpret_cast<ProcessProcedureFn>(component->procedures.front().procedure);
        (void)kPropertyOutputStemFormat;
      }
    }
  }
  // The GUI procedure is not required here; an effect without one still loads, and GuiProcedure()
  // then answers null.
  if (!mCreate || !mProcess) {
    error = "the module describes no effect with a " + std::to_string(mChannels) + "-channel component";
    return false;
  }
  Unknown* made = mCreate();
  if (!made) {
    error = "the effect's create procedure made no object";
    return false;
  }
  void* face = nullptr;
  if (made->QueryInterface(ids::IID_Eff1, &face) != 0 || !face) {
    error = "the effect's object offers no effect face";
    return false;
  }
  mFace = static_cast<EffectFace*>(face);
  mHostInstance = &mHost.World().Make<HostInstance>(Offer::kEvery);
  // The GUI of this instance finds its effect through the instance object.
  mHostInstance->AnswerWithModuleFace(ids::IID_Eff1, mFace);
  mHostInstance->controller1->inputStemFormat = mStemFormat;
  mHostInstance->controller1->outputStemFormat = mStemFormat;
  mHostInstance->controller1->sampleRate = mSampleRate;
  return true;
}

Result EffectInstance::Initialize() {
  if (!mFace) return -20004;
  // Written again because the rate may have been changed since Create copied it.
  mHostInstance->controller1->sampleRate = mSampleRate;
  const Result result = mFace->Initialize(mHostInstance->Face());
  // On failure the flag stays false, so RenderBlock does nothing and the destructor skips
  // Uninitialize.
  if (result != 0) return result;
  mInitialized = true;
  // Private data is always offered to the effect. Another field is offered only while it still
  // points at its placeholder, so storage set by the constructor or through SetContextField is
  // left alone.
  for (uint32_t field = 0; field < kRenderFieldCount; ++field) {
    if (field == kFieldPrivateData) {
      mFace->FillPrivateField(field, mPrivateData, sizeof mPrivateData);
    } else if (mContext[field] == mPlaceholders[field]) {
      mFace->FillPrivateField(field, mPlaceholders[field], sizeof mPlaceholders[field]);
    }
  }
  return 0;
}

Result EffectInstance::Uninitialize() {
  if (!mFace) return -20004;
  // Cleared first, whatever the effect answers, so that no further block reaches the process
  // procedure.
  mInitialized = false;
  return mFace->Uninitialize();
}

void EffectInstance::Release() {
  if (mFace) mFace->Release();
  mFace = nullptr;
}

int32_t EffectInstance::ReportedLatency() const {
  const int32_t reported = mHostInstance ? mHostInstance->controller1->reportedLatency : -1;
  // A negative value means nothing was reported. With 64 declared, -1 gives 64, but a reported 0
  // counts and gives 0.
  return reported >= 0 ? reported : mDeclaredLatency;
}

std::vector<HostParameter> EffectInstance::Parameters() {
  std::vector<HostParameter> parameters;
  int32_t count = 0;
  mFace->GetParameterCount(&count);
  // Only the identifier is fetched by index; the remaining queries go by that identifier. The
  // count starts at 0, so the list is empty if the effect does not fill it in.
  for (int32_t i = 0; i < count; ++i) {
    HostParameter parameter;
    HostString id;
    mFace->GetParameterIdAt(i, &id);
    parameter.id = id.Text();
    HostString name;
    mFace->GetParameterName(parameter.id.c_str(), &name);
    parameter.name = name.Text();
    mFace->GetParameterType(parameter.id.c_str(), &parameter.type);
    mFace->GetParameterStepCount(parameter.id.c_str(), &parameter.steps);
    mFace->IsParameterAutomatable(parameter.id.c_str(), &parameter.automatable);
    mFace->GetParameterDefaultValue(parameter.id.c_str(), &parameter.defaultValue);
    parameter.defaultText = ValueText(parameter.id, parameter.defaultValue);
    parameters.push_back(parameter);
  }
  return parameters;
}

std::string EffectInstance::FindParameter(const std::string& nameOrId) {
  for (const HostParameter& parameter : Parameters()) {
    // The first parameter in index order that matches either way wins, so one parameter's name can
    // hide a later one's identifier. The whole list is queried anew on each call.
    if (parameter.id == nameOrId || parameter.name == nameOrId) return parameter.id;
  }
  return "";
}

std::string EffectInstance::ValueText(const std::string& id, double normalized) {
  HostString text;
  if (mFace->ParameterValueToText(id.c_str(), normalized, &text, 32) != 0) return "?";
  return text.Text();
}

int EffectInstance::ApplyRequests() {
  auto& requests = Automation().requests;
  int applied = 0;
  while (!requests.empty()) {
    // Copied and removed before it is applied, since applying may lead the effect to append
    // requests to this same vector. Those are handled in the same call, as the loop runs until the
    // queue is empty.
    const auto request = requests.front();
    requests.erase(requests.begin());
    mFace->ApplyHostParameterValue(request.first.c_str(), request.second);
    ++applied;
  }
  return applied;
}

Result EffectInstance::Automate(const std::string& id, double normalized) {
  return mFace->ApplyHostParameterValue(id.c_str(), normalized);
}

void EffectInstance::RunMessageLoop() {
  standin::Pump(kIdleSliceMs);
  mFace->OnHostIdle();
}

void EffectInstance::RenderBlock(float* const* inputs, float* const* outputs, int32_t frames) {
  if (!mInitialized) return;  // never after Uninitialize
  // Requested values go in before packets are posted, so the packets of this block can already
  // reflect them.
  ApplyRequests();
  mFace->PostDirtyPackets();
  const auto& packets = mHostInstance->controller1->packets;
  for (; mPacketsDelivered < packets.size(); ++mPacketsDelivered) {
    const auto& packet = packets[mPacketsDelivered];
    // Only packets of exactly 8 bytes reach the state number, and when several are waiting the
    // last one stands. The audio thread is idle here, so the write cannot collide with a read.
    if (packet.size() == sizeof mStateNumber) std::memcpy(&mStateNumber, packet.data(), packet.size());
  }
  mContext[kFieldAudioIn] = const_cast<float**>(inputs);
  mContext[kFieldAudioOut] = const_cast<float**>(outputs);
  mFrames = frames;
  void* const contexts[1] = {mContext.data()};
  // The procedure takes a begin and an end pointer over context tables; contexts + 1 is one past
  // the single entry.
  const std::function<void()> job = [&] { mProcess(contexts, contexts + 1); };
  mAudio.Run(job);
  ++mRenders;
  // Advanced after the block, so during processing the transport shows the position of the block's
  // first frame.
  mTransport.samplePosition += frames;
  RunMessageLoop();
}

void EffectInstance::Render(const std::vector<std::vector<float>>& input,
                            std::vector<std::vector<float>>& output, int blockSize,
                            const std::function<void(int64_t frame)>& beforeBlock) {
  // The first channel sets the length, and the others must be at least as long. The output has to
  // be a different object from the input, as it is reassigned before the input is read.
  const int64_t total = input.empty() ? 0 : static_cast<int64_t>(input[0].size());
  output.assign(static_cast<size_t>(mChannels), std::vector<float>(static_cast<size_t>(total), 0.0f));
  // Mono input to a stereo effect gives 1, leaving the second channel silent; input channels
  // beyond the effect's are ignored.
  const size_t filled = std::min(input.size(), static_cast<size_t>(mChannels));
  const auto read = [&input, filled](int64_t start, int32_t frames, float* const* inputs) {
    for (size_t c = 0; c < filled; ++c) std::copy_n(input[c].begin() + start, frames, inputs[c]);
    return true;
  };
  const auto write = [&output](int64_t start, int32_t frames, const float* const* outputs) {
    for (size_t c = 0; c < output.size(); ++c) std::copy_n(outputs[c], frames, output[c].begin() + start);
    return true;
  };
  RenderBlocks(total, blockSize, read, write, beforeBlock);
}

bool EffectInstance::RenderBlocks(int64_t total, int blockSize, const BlockInput& read, const BlockOutput& write,
                                  const std::function<void(int64_t frame)>& beforeBlock) {
  const size_t channels = static_cast<size_t>(mChannels);
  const size_t block = static_cast<size_t>(std::max(blockSize, 1));
  std::vector<std::vector<float>> source(channels, std::vector<float>(block, 0.0f));
  std::vector<std::vector<float>> made(channels, std::vector<float>(block, 0.0f));
  std::vector<float*> in(channels);
  std::vector<float*> out(channels);
  for (size_t c = 0; c < channels; ++c) {
    in[c] = source[c].data();
    out[c] = made[c].data();
  }
  for (int64_t start = 0; start < total; start += blockSize) {
    // The last block may be short: 1000 frames in blocks of 256 start at 0, 256, 512 and 768, and
    // the last has 232.
    const int32_t frames = static_cast<int32_t>(std::min<int64_t>(blockSize, total - start));
    // Called before the block's input is read, so a value automated here is in place when the
    // block renders.
    if (beforeBlock) beforeBlock(start);
    // Each block starts silent: channels the input does not fill, output the effect leaves.
    for (size_t c = 0; c < channels; ++c) {
      std::fill(source[c].begin(), source[c].end(), 0.0f);
      std::fill(made[c].begin(), made[c].end(), 0.0f);
    }
    if (!read(start, frames, in.data())) return false;
    RenderBlock(in.data(), out.data(), frames);
    if (!write(start, frames, out.data())) return false;
  }
  return true;
}

void EffectInstance::ForgetRecords() {
  const auto lock = mHost.World().LockCalls();
  mHost.World().transcript.Clear();
  mTransport.reads.clear();
  auto& packets = mHostInstance->controller1->packets;
  // Packets not yet delivered are kept. With 5 of 7 delivered, 2 remain and the index returns to 0
  // to point at the first of them; the erase and the reset must stay together.
  packets.erase(packets.begin(), packets.begin() + static_cast<std::ptrdiff_t>(mPacketsDelivered));
  mPacketsDelivered = 0;
}

uint32_t EffectInstance::ChunkId() {
  uint32_t id = 0;
  mFace->GetChunkIdAt(0, &id);
  return id;
}

Result EffectInstance::SaveChunk(std::vector<uint8_t>& data, std::string& error) {
  const uint32_t id = ChunkId();
  uint32_t size = 0;
  Result result = mFace->GetChunkSize(id, &size);
  if (result != 0) {
    error = "GetChunkSize answered " + ResultText(result);
    return result;
  }
  // Guard bytes follow the reported size: for a chunk of 100 bytes they begin at offset 100 after
  // the header and run for 64.
  std::vector<uint8_t> record(sizeof(ChunkHeader) + size + kGuardBytes, kGuard);
  auto* header = reinterpret_cast<ChunkHeader*>(record.data());
  std::memset(header, 0, sizeof(ChunkHeader));
  header->chunkId = id;
  result = mFace->GetChunk(id, header);
  // Checked ahead of the effect's answer, so an overrun is reported even when GetChunk also fails.
  for (size_t i = sizeof(ChunkHeader) + size; i < record.size(); ++i) {
    if (record[i] != kGuard) {
      error = "GetChunk wrote past the size GetChunkSize reported";
      return -20046;
    }
  }
  if (result != 0) {
    error = "GetChunk answered " + ResultText(result);
    return result;
  }
  // A negative size, or one above the allocated size, would take the copy below out of the chunk's
  // range. The caller's data is untouched on every failure path.
  if (header->size < 0 || static_cast<uint32_t>(header->size) > size) {
    error = "GetChunk reported a size other than GetChunkSize";
    return -20008;
  }
  data.assign(record.begin() + sizeof(ChunkHeader), record.begin() + sizeof(ChunkHeader) + header->size);
  return 0;
}

Result EffectInstance::LoadChunk(const std::vector<uint8_t>& data) {
  std::vector<uint8_t> record(sizeof(ChunkHeader) + data.size());
  auto* header = reinterpret_cast<ChunkHeader*>(record.data());
  header->size = static_cast<int32_t>(data.size());
  header->chunkId = ChunkId();
  std::copy(data.begin(), data.end(), record.begin() + sizeof(ChunkHeader));
  const Result result = mFace->SetChunk(header->chunkId, header);
  // Requests raised by the restore are applied at once, also when the effect refused the chunk;
  // the answer returned is still SetChunk's.
  mLastRequestsApplied = ApplyRequests();
  return result;
}

bool EffectInstance::SetThroughState(const std::vector<hoststate::StateValue>& values, std::string& error) {
  std::vector<uint8_t> chunk;
  if (SaveChunk(chunk, error) != 0) return false;
  std::vector<char> state(chunk.begin(), chunk.end());
  // The values are rewritten in a copy, so a failure here or in saving returns before anything is
  // loaded into the effect.
  if (!hoststate::SetValuesInState(&state, values, &error)) return false;
  const Result loaded = LoadChunk(std::vector<uint8_t>(state.begin(), state.end()));
  if (loaded != 0) {
    error = "the effect refused the state: " + ResultText(loaded);
    return false;
  }
  return true;
}

Result EffectInstance::CompareChunk(const std::vector<uint8_t>& data, bool& equal, uint32_t chunkId) {
  std::vector<uint8_t> record(sizeof(ChunkHeader) + data.size());
  auto* header = reinterpret_cast<ChunkHeader*>(record.data());
  header->size = static_cast<int32_t>(data.size());
  // Zero stands for the effect's own chunk identifier. The result flag is written by the effect
  // alone, so the caller should give it a starting value and check the answer.
  header->chunkId = chunkId ? chunkId : ChunkId();
  std::copy(data.begin(), data.end(), record.begin() + sizeof(ChunkHeader));
  return mFace->CompareChunk(header, &equal);
}

}  // namespace aaxhost
