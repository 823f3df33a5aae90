// The worst states a VST3 host can hand the effect, at each limit of the reader and of the
// wrapper: time per setState and the peak memory one takes (a counter, measured in a child
// process), beside the effect's own state. Also the worst "default.tps" at the reader's
// limit, read by the preset reader as the effect's construction reads it.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "bench/StateBenchSupport.h"
#include "bench/TemporaryDataHome.h"
#include "plugin/OmbrelV2nogpu.h"
#include "pluginterfaces/base/ibstream.h"

namespace {

using namespace Steinberg;
using namespace Steinberg::Vst;

// A host stream over bytes in memory.
class BytesStream : public IBStream {
 public:
  explicit BytesStream(std::vector<uint8_t> bytes = {}) : mBytes(std::move(bytes)) {}
  tresult PLUGIN_API read(void* buffer, int32 numBytes, int32* numBytesRead) override {
    const int64 count = std::max<int64>(0, std::min<int64>(numBytes, Size() - mPosition));
    if (count > 0) std::memcpy(buffer, mBytes.data() + mPosition, static_cast<size_t>(count));
    mPosition += count;
    if (numBytesRead) *numBytesRead = static_cast<int32>(count);
    return kResultOk;
  }
  tresult PLUGIN_API write(void* buffer, int32 numBytes, int32* numBytesWritten) override {
    const auto* bytes = static_cast<const uint8_t*>(buffer);
    mBytes.insert(mBytes.end(), bytes, bytes + numBytes);
    mPosition = Size();
    if (numBytesWritten) *numBytesWritten = numBytes;
    return kResultOk;
  }
  tresult PLUGIN_API seek(int64 pos, int32 mode, int64* result) override {
    const int64 base = mode == kIBSeekSet ? 0 : mode == kIBSeekCur ? mPosition : Size();
    mPosition = std::max<int64>(0, std::min<int64>(base + pos, Size()));
    if (result) *result = mPosition;
    return kResultOk;
  }
  tresult PLUGIN_API tell(int64* pos) override {
    if (pos) *pos = mPosition;
    return kResultOk;
  }
  tresult PLUGIN_API queryInterface(const TUID iid, void** obj) override {
    *obj = FUnknownPrivate::iidEqual(iid, IBStream::iid) ? this : nullptr;
    return *obj ? kResultOk : kNoInterface;
  }
  uint32 PLUGIN_API addRef() override { return 1; }
  uint32 PLUGIN_API release() override { return 1; }

  const std::vector<uint8_t>& Bytes() const { return mBytes; }
  void Rewind() { mPosition = 0; }

 private:
  int64 Size() const { return static_cast<int64>(mBytes.size()); }

  std::vector<uint8_t> mBytes;
  int64 mPosition = 0;
};

// One initialised effect in a temporary data home.
class Rig {
 public:
  Rig() : mPlugin(new OmbrelV2nogpu(OmbrelV2nogpu::InstanceInfo())) { mPlugin->initialize(nullptr); }
  ~Rig() {
    mPlugin->terminate();
    mPlugin->release();
  }
  Rig(const Rig&) = delete;
  Rig& operator=(const Rig&) = delete;

  std::vector<uint8_t> Save() {
    BytesStream stream;
    static_cast<IComponent*>(mPlugin)->getState(&stream);
    return stream.Bytes();
  }
  bool Load(BytesStream& stream) {
    stream.Rewind();
    return static_cast<IComponent*>(mPlugin)->setState(&stream) == kResultOk;
  }
  OmbrelV2nogpu& Plugin() { return *mPlugin; }

 private:
  benchhome::TemporaryDataHome mDataHome{"bench-vst3-state-"};
  OmbrelV2nogpu* mPlugin;
};

// The stream of `text`'s block and its flag, followed by zeros up to the wrapper's limit
// plus `beyond` bytes (none when `beyond` is negative).
std::vector<uint8_t> StreamAtTheLimit(const std::string& text, long beyond) {
  std::vector<uint8_t> bytes = statebench::BlockOf(text);
  bytes.insert(bytes.end(), {0, 0, 0, 0});
  if (beyond >= 0) bytes.resize(static_cast<size_t>(plugfw::IPluginVST3::kMaxStateSize + beyond), 0);
  return bytes;
}

// Case 0: the effect's own state as it saves it; 1 to 7: the worst texts in streams of the
// wrapper's limit; case 8: a stream one byte past it.
std::vector<uint8_t> StreamOfCase(Rig& rig, int index, const char** name, bool* accepted) {
  return statebench::BytesOfCase(state_texts::TextOf(rig.Save()), index, 1, "stream_past_limit",
                                 StreamAtTheLimit, name, accepted);
}

void BM_Vst3SetState(benchmark::State& state) {
  const int index = static_cast<int>(state.range(0));
  const char* name = "";
  bool accepted = false;
  const double peak = statebench::PeakGrowthKiB([index] {
    auto rig = std::make_shared<Rig>();
    const char* unusedName = "";
    bool unusedAccepted = false;
    auto stream = std::make_shared<BytesStream>(StreamOfCase(*rig, index, &unusedName, &unusedAccepted));
    return std::function<void()>([rig, stream] { benchmark::DoNotOptimize(rig->Load(*stream)); });
  });
  Rig rig;
  BytesStream stream(StreamOfCase(rig, index, &name, &accepted));
  if (rig.Load(stream) != accepted) {
    state.SkipWithError("the stream was not answered as expected");
    return;
  }
  for (auto _ : state) benchmark::DoNotOptimize(rig.Load(stream));
  state.SetLabel(name);
  statebench::SetCounters(state, stream.Bytes().size(), accepted, peak);
}

// The worst texts as "default.tps" in the effect's settings folder, read as its construction
// reads it (store only, no reactions).
void BM_DefaultPresetFile(benchmark::State& state) {
  const int index = static_cast<int>(state.range(0));
  // Writes the file; its size, 0 when it could not be written.
  auto prepare = [index](Rig& rig, const char** name, bool* accepted) -> size_t {
    const std::vector<statebench::WorstText> texts = statebench::WorstTexts(state_texts::TextOf(rig.Save()));
    const statebench::WorstText& worst = texts[static_cast<size_t>(index)];
    *name = worst.name;
    *accepted = worst.accepted;
    plugfw::TextBuffer path;
    IXMLPreset::DefaultPresetPath(rig.Plugin().GetSettingsFolder(), path);
    std::FILE* file = std::fopen(path.Get(), "wb");
    if (!file) return 0;
    const bool written = std::fwrite(worst.text.data(), 1, worst.text.size(), file) == worst.text.size();
    return std::fclose(file) == 0 && written ? worst.text.size() : 0;
  };
  auto load = [](Rig& rig) {
    OmbrelV2nogpu& plugin = rig.Plugin();
    return plugin.LoadDefaultPreset(plugin, plugin.GetSettingsFolder(), false, false, nullptr);
  };
  const double peak = statebench::PeakGrowthKiB([&prepare, &load] {
    auto rig = std::make_shared<Rig>();
    const char* unusedName = "";
    bool unusedAccepted = false;
    prepare(*rig, &unusedName, &unusedAccepted);
    return std::function<void()>([rig, load] { benchmark::DoNotOptimize(load(*rig)); });
  });
  Rig rig;
  const char* name = "";
  bool accepted = false;
  const size_t size = prepare(rig, &name, &accepted);
  if (size == 0 || load(rig) != accepted) {
    state.SkipWithError("the file was not answered as expected");
    return;
  }
  for (auto _ : state) benchmark::DoNotOptimize(load(rig));
  state.SetLabel(name);
  statebench::SetCounters(state, size, accepted, peak);
}

}  // namespace

BENCHMARK(BM_Vst3SetState)->ArgName("case")->DenseRange(0, 8)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DefaultPresetFile)->ArgName("case")->DenseRange(0, 7)->Unit(benchmark::kMicrosecond);
