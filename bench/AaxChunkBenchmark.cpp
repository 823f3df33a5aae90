// The worst state chunks an AAX host can hand the effect, at each limit of the reader and
// of the wrapper: time per SetChunk and the peak memory one takes (a counter, measured in a
// child process), beside the effect's own chunk.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "AAX_SDK/Interfaces/AAX_ChunkBlock.h"
#include "bench/StateBenchSupport.h"
#include "bench/TemporaryDataHome.h"
#include "plugin/OmbrelV2nogpu.h"

namespace {

// A host's chunk record holding `data`.
class Record {
 public:
  explicit Record(const std::vector<uint8_t>& data, uint32_t chunkId) : mBytes(AAX_ChunkBlockBytes(data.size()), 0) {
    Block()->fSize = static_cast<int32_t>(data.size());
    Block()->fChunkID = chunkId;
    if (!data.empty()) std::memcpy(Block()->fData, data.data(), data.size());
  }
  AAX_ChunkBlock* Block() { return reinterpret_cast<AAX_ChunkBlock*>(mBytes.data()); }
  size_t DataSize() const { return mBytes.size() - AAX_ChunkBlockBytes(0); }

 private:
  std::vector<uint8_t> mBytes;
};

// One initialised effect in a temporary data home.
class Rig {
 public:
  Rig() : mPlugin(CreatePluginInstance({})) { mPlugin->Initialize(nullptr); }
  ~Rig() { mPlugin->Uninitialize(); }
  Rig(const Rig&) = delete;
  Rig& operator=(const Rig&) = delete;

  uint32_t ChunkId() const { return static_cast<uint32_t>(mPlugin->GetUniqueId()); }
  std::vector<uint8_t> Save() {
    uint32_t size = 0;
    if (mPlugin->GetChunkSize(ChunkId(), &size) != 0) return {};
    Record record(std::vector<uint8_t>(size, 0), ChunkId());
    if (mPlugin->GetChunk(ChunkId(), record.Block()) != 0) return {};
    const AAX_ChunkBlock* block = record.Block();
    return std::vector<uint8_t>(block->fData, block->fData + block->fSize);
  }
  bool Load(Record& record) { return mPlugin->SetChunk(ChunkId(), record.Block()) == 0; }

 private:
  benchhome::TemporaryDataHome mDataHome{"bench-aax-chunk-"};
  std::unique_ptr<OmbrelV2nogpu> mPlugin;
};

// The block of `text` with its stated size taking it to the chunk limit plus `beyond` bytes
// (even; the block as written when `beyond` is negative), zeros after the text.
std::vector<uint8_t> ChunkAtTheLimit(const std::string& text, long beyond) {
  std::vector<uint8_t> bytes = statebench::BlockOf(text);
  if (beyond < 0) return bytes;
  const size_t size = static_cast<size_t>(plugfw::IPluginAAX::kMaxChunkSize + beyond);
  bytes.resize(size, 0);
  const uint32_t stated = static_cast<uint32_t>(size - 8);
  for (int i = 0; i < 4; ++i) bytes[4 + static_cast<size_t>(i)] = static_cast<uint8_t>(stated >> (8 * i));
  return bytes;
}

// Case 0: the effect's own chunk as it saves it; 1 to 7: the worst texts in chunks of the
// wrapper's limit; case 8: a chunk just past it.
std::vector<uint8_t> ChunkOfCase(Rig& rig, int index, const char** name, bool* accepted) {
  return statebench::BytesOfCase(state_texts::TextOf(rig.Save()), index, 2, "chunk_past_limit",
                                 ChunkAtTheLimit, name, accepted);
}

void BM_AaxSetChunk(benchmark::State& state) {
  const int index = static_cast<int>(state.range(0));
  const double peak = statebench::PeakGrowthKiB([index] {
    auto rig = std::make_shared<Rig>();
    const char* unusedName = "";
    bool unusedAccepted = false;
    auto record = std::make_shared<Record>(ChunkOfCase(*rig, index, &unusedName, &unusedAccepted), rig->ChunkId());
    return std::function<void()>([rig, record] { benchmark::DoNotOptimize(rig->Load(*record)); });
  });
  Rig rig;
  const char* name = "";
  bool accepted = false;
  Record record(ChunkOfCase(rig, index, &name, &accepted), rig.ChunkId());
  if (rig.Load(record) != accepted) {
    state.SkipWithError("the chunk was not answered as expected");
    return;
  }
  for (auto _ : state) benchmark::DoNotOptimize(rig.Load(record));
  state.SetLabel(name);
  statebench::SetCounters(state, record.DataSize(), accepted, peak);
}

}  // namespace

BENCHMARK(BM_AaxSetChunk)->ArgName("case")->DenseRange(0, 8)->Unit(benchmark::kMicrosecond);
