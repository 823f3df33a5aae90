// The effect's state chunk calls made by two host threads at once, as the AAX host contract
// allows: sizes, saves, restores and comparisons side by side. Every answer is one a single
// thread could have had, every record the effect writes holds one whole state, and nothing is
// written past the size a record states or, for a record that states none, the size the
// host was told. CI runs this program under ThreadSanitizer.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "aax_effect_fixture.h"
#include "tests/support/refused_records.h"

namespace {

using aaxhost::ChunkHeader;

constexpr int32_t kIncorrectChunkSize = -20008;
constexpr int kRounds = 200;
constexpr size_t kGuard = 64;
constexpr uint8_t kGuardByte = 0xA5;

// A host's record for GetChunk: `room` data bytes and guard bytes after them, the size field
// as the host sets it.
class Record {
 public:
  Record(uint32_t chunkId, size_t room, int32_t sizeField)
      : mBytes(sizeof(ChunkHeader) + room + kGuard, kGuardByte), mRoom(room) {
    std::memset(mBytes.data(), 0, sizeof(ChunkHeader));
    Header()->size = sizeField;
    Header()->chunkId = chunkId;
  }
  ChunkHeader* Header() { return reinterpret_cast<ChunkHeader*>(mBytes.data()); }
  const ChunkHeader* Header() const { return reinterpret_cast<const ChunkHeader*>(mBytes.data()); }
  std::vector<uint8_t> Data() const {
    const auto first = mBytes.begin() + sizeof(ChunkHeader);
    return std::vector<uint8_t>(first, first + std::max<int32_t>(Header()->size, 0));
  }
  // No byte written past `limit` bytes of data.
  bool UntouchedFrom(size_t limit) const {
    return std::all_of(mBytes.begin() + static_cast<long>(sizeof(ChunkHeader) + limit), mBytes.end(),
                       [](uint8_t b) { return b == kGuardByte; });
  }
  size_t Room() const { return mRoom; }

 private:
  std::vector<uint8_t> mBytes;
  size_t mRoom;
};

// A restore's record: the state after the header, the size field its length.
std::vector<uint8_t> RestoreRecord(uint32_t chunkId, const std::vector<uint8_t>& state) {
  std::vector<uint8_t> bytes(sizeof(ChunkHeader) + state.size());
  auto* header = reinterpret_cast<ChunkHeader*>(bytes.data());
  header->size = static_cast<int32_t>(state.size());
  header->chunkId = chunkId;
  std::copy(state.begin(), state.end(), bytes.begin() + sizeof(ChunkHeader));
  return bytes;
}

// What one thread saw that a single thread could not have: collected, then checked on the
// test's thread.
struct Findings {
  std::vector<std::string> faults;
  void Add(const std::string& fault) {
    if (faults.size() < 10) faults.push_back(fault);
  }
};

class AaxChunkThreadsTest : public aax_test::AaxEffectBundleTest {
 protected:
  void SetUp() override {
    AaxEffectBundleTest::SetUp();
    if (HasFatalFailure()) return;
    std::string error;
    id = effect->ChunkId();
    states.resize(2);
    // Two states of the same size: "Slope" at 20 and at 80, reached through a restore.
    ASSERT_EQ(effect->SaveChunk(states[0], error), 0) << error;
    const std::string text(states[0].begin(), states[0].end());
    const std::string slope = "name=\"Slope\" val=\"50.000000\"";
    ASSERT_NE(text.find(slope), std::string::npos);
    for (int i = 0; i < 2; ++i) {
      std::string edited = text;
      edited.replace(edited.find(slope), slope.size(), i == 0 ? "name=\"Slope\" val=\"20.000000\""
                                                              : "name=\"Slope\" val=\"80.000000\"");
      states[static_cast<size_t>(i)].assign(edited.begin(), edited.end());
    }
    ASSERT_EQ(effect->LoadChunk(states[0]), 0);
    std::vector<uint8_t> saved;
    ASSERT_EQ(effect->SaveChunk(saved, error), 0) << error;
    ASSERT_EQ(saved, states[0]);
  }

  // Runs the two jobs on two threads started together, each kRounds times.
  void RunSideBySide(const std::function<void(Findings&)>& first, const std::function<void(Findings&)>& second) {
    std::atomic<int> ready{0};
    Findings findings[2];
    auto run = [&](const std::function<void(Findings&)>& job, Findings& found) {
      ready.fetch_add(1);
      while (ready.load() < 2) std::this_thread::yield();
      for (int round = 0; round < kRounds; ++round) job(found);
    };
    std::thread a(run, std::cref(first), std::ref(findings[0]));
    std::thread b(run, std::cref(second), std::ref(findings[1]));
    a.join();
    b.join();
    for (const Findings& found : findings) EXPECT_TRUE(found.faults.empty()) << ::testing::PrintToString(found.faults);
  }

  bool IsAState(const std::vector<uint8_t>& data) const {
    return std::find(states.begin(), states.end(), data) != states.end();
  }

  // GetChunkSize: success and the size of the states.
  void AskSize(Findings& found) {
    uint32_t size = 0;
    const int32_t result = effect->Face().GetChunkSize(id, &size);
    if (result != 0 || size != states[0].size()) {
      found.Add("GetChunkSize " + std::to_string(result) + ", size " + std::to_string(size));
    }
  }

  // GetChunk into a record of the room with the size field; what it wrote must be a whole
  // state within the room the record states, or the size reported for a field of 0.
  void Take(Findings& found, size_t room, int32_t sizeField, bool mustSucceed) {
    Record record(id, room, sizeField);
    const int32_t result = effect->Face().GetChunk(id, record.Header());
    const size_t limit = sizeField > 0 ? static_cast<size_t>(sizeField) : states[0].size();
    if (!record.UntouchedFrom(std::min(limit, room))) found.Add("GetChunk wrote past the room");
    if (result == 0) {
      if (!IsAState(record.Data())) found.Add("GetChunk wrote no whole state");
    } else if (mustSucceed || result != kIncorrectChunkSize || !record.UntouchedFrom(0)) {
      found.Add("GetChunk " + std::to_string(result));
    }
  }

  // A whole save: the size, then the chunk into a record of that size with its field at 0.
  // Beside restores the GetChunk may find the image gone and the state changed: it then
  // writes nothing and answers the failure.
  void Save(Findings& found, bool besideRestores = false) {
    uint32_t size = 0;
    if (effect->Face().GetChunkSize(id, &size) != 0) {
      found.Add("GetChunkSize failed");
      return;
    }
    Record record(id, size, 0);
    const int32_t result = effect->Face().GetChunk(id, record.Header());
    if (!record.UntouchedFrom(size)) found.Add("GetChunk wrote past the size reported");
    if (besideRestores && result == kIncorrectChunkSize && record.UntouchedFrom(0)) return;
    if (result != 0 || !IsAState(record.Data())) found.Add("the save failed: " + std::to_string(result));
  }

  uint32_t id = 0;
  std::vector<std::vector<uint8_t>> states;
};

TEST_F(AaxChunkThreadsTest, SizesOnTwoThreads) {
  RunSideBySide([this](Findings& f) { AskSize(f); }, [this](Findings& f) { AskSize(f); });
}

TEST_F(AaxChunkThreadsTest, SizesBesideChunks) {
  const size_t size = states[0].size();
  RunSideBySide([this](Findings& f) { AskSize(f); },
                [this, size](Findings& f) {
                  Take(f, size, 0, false);
                  Take(f, size + 100, static_cast<int32_t>(size + 100), true);
                });
}

TEST_F(AaxChunkThreadsTest, TwoWholeSaves) {
  RunSideBySide([this](Findings& f) { Save(f); }, [this](Findings& f) { Save(f); });
}

TEST_F(AaxChunkThreadsTest, ChunksOnTwoThreads) {
  const size_t size = states[0].size();
  uint32_t reported = 0;
  ASSERT_EQ(effect->Face().GetChunkSize(id, &reported), 0);  // an image for both to take
  auto take = [this, size](Findings& f) {
    Take(f, size + 100, static_cast<int32_t>(size + 100), true);
    Take(f, size, 0, false);
  };
  RunSideBySide(take, take);
}

// Restores of two states beside saves: each save holds one of them whole.
TEST_F(AaxChunkThreadsTest, RestoresBesideChunks) {
  const std::vector<uint8_t> records[2] = {RestoreRecord(id, states[0]), RestoreRecord(id, states[1])};
  int next = 0;
  const size_t size = states[0].size();
  RunSideBySide(
      [&](Findings& f) {
        const auto* header = reinterpret_cast<const ChunkHeader*>(records[next].data());
        next = 1 - next;
        const int32_t result = effect->Face().SetChunk(id, header);
        if (result != 0) f.Add("SetChunk " + std::to_string(result));
      },
      [&](Findings& f) {
        Take(f, size + 100, static_cast<int32_t>(size + 100), true);
        Save(f, true);
      });
  std::vector<uint8_t> saved;
  std::string error;
  ASSERT_EQ(effect->SaveChunk(saved, error), 0) << error;
  EXPECT_EQ(saved, states[1 - next]);
}

// Comparisons beside saves: the state in effect is always equal, another never.
TEST_F(AaxChunkThreadsTest, ComparisonsBesideChunks) {
  const size_t size = states[0].size();
  RunSideBySide(
      [this](Findings& f) {
        bool equal = false;
        if (effect->CompareChunk(states[0], equal) != 0 || !equal) f.Add("its own state compared different");
        if (effect->CompareChunk(states[1], equal) != 0 || equal) f.Add("another state compared equal");
      },
      [this, size](Findings& f) {
        Take(f, size + 100, static_cast<int32_t>(size + 100), true);
        Save(f);
      });
}

// Host value changes (Slope and Mix, moved back and forth) on one thread beside another
// thread's value changes, and beside restores: each call answers as it would alone.
TEST_F(AaxChunkThreadsTest, HostValueChangesBesideValueChangesAndRestores) {
  const auto moveValues = [this](Findings& f) {
    thread_local int round = 0;
    const double value = (++round % 2) ? 0.25 : 0.75;
    for (const char* identifier : {"5", "12"}) {
      const int32_t result = effect->Face().ApplyHostParameterValue(identifier, value);
      if (result != 0) f.Add(std::string("ApplyHostParameterValue ") + identifier + ": " + std::to_string(result));
    }
  };
  RunSideBySide(moveValues, moveValues);
  const std::vector<uint8_t> records[2] = {RestoreRecord(id, states[0]), RestoreRecord(id, states[1])};
  RunSideBySide(moveValues, [&](Findings& f) {
    thread_local int round = 0;
    const auto* header = reinterpret_cast<const ChunkHeader*>(records[++round % 2].data());
    const int32_t result = effect->Face().SetChunk(id, header);
    if (result != 0) f.Add("SetChunk " + std::to_string(result));
  });
}

// A host that asks the size on one thread and fetches the chunk on another, its record's
// size field left at 0: the fetching thread was told no size, so the field stands for the
// size the effect reported last. The save succeeds and holds what a save on one thread
// holds, for the restored state and for the state after host value changes; fetched again
// from a third thread while nothing has changed, it holds the same.
TEST_F(AaxChunkThreadsTest, ASizeAskedOnOneThreadServesAChunkFetchedOnAnother) {
  auto fetchOnAnotherThread = [this](uint32_t told) {
    Record record(id, told, 0);
    int32_t result = -1;
    std::thread([&] { result = effect->Face().GetChunk(id, record.Header()); }).join();
    EXPECT_EQ(result, 0);
    EXPECT_TRUE(record.UntouchedFrom(told));
    return record.Data();
  };
  for (const bool moved : {false, true}) {
    SCOPED_TRACE(moved ? "after host value changes" : "the restored state");
    if (moved) {
      ASSERT_EQ(effect->Face().ApplyHostParameterValue("5", 0.75), 0);
      ASSERT_EQ(effect->Face().ApplyHostParameterValue("12", 0.25), 0);
    }
    std::vector<uint8_t> oneThread;
    std::string error;
    ASSERT_EQ(effect->SaveChunk(oneThread, error), 0) << error;
    uint32_t told = 0;
    std::thread([&] { EXPECT_EQ(effect->Face().GetChunkSize(id, &told), 0); }).join();
    ASSERT_EQ(told, oneThread.size());
    EXPECT_EQ(fetchOnAnotherThread(told), oneThread);
    EXPECT_EQ(fetchOnAnotherThread(told), oneThread);
  }
}

// Two saves on two threads, the state restored to a longer one between them: the first
// save's GetChunk, its record's size field left at 0, stands for the size its own thread was
// told. It gets nothing written past that size (the failure, with nothing written); the other
// thread's save still gets the image of its own GetChunkSize.
TEST_F(AaxChunkThreadsTest, ARecordStatingNoSizeGetsNothingPastTheSizeItsThreadWasTold) {
  const std::string text(states[1].begin(), states[1].end());
  const std::string named = "<Preset name=\"";
  const size_t at = text.find(named);
  ASSERT_NE(at, std::string::npos);
  std::string edited = text;
  edited.insert(at + named.size(), "A longer name");
  // Rebuilt around the longer text, so the block's sizes match it.
  std::vector<uint8_t> longer;
  {
    std::vector<uint8_t> block(text.begin(), text.end());
    const int32_t length = refused_records::Int32At(block, 28) + 13;
    const std::string document(edited.begin() + 32, edited.begin() + 32 + length);
    longer = refused_records::BlockAround(document);
  }
  uint32_t toldHere = 0;
  ASSERT_EQ(effect->Face().GetChunkSize(id, &toldHere), 0);
  // The other thread restores the longer state and asks the size, then takes its chunk once
  // this thread has taken its own.
  uint32_t toldThere = 0;
  std::promise<void> asked;
  std::promise<void> taken;
  std::thread there([&] {
    EXPECT_EQ(effect->LoadChunk(longer), 0);
    EXPECT_EQ(effect->Face().GetChunkSize(id, &toldThere), 0);
    asked.set_value();
    taken.get_future().wait();
    Record record(id, toldThere, 0);
    EXPECT_EQ(effect->Face().GetChunk(id, record.Header()), 0);
    EXPECT_EQ(record.Data(), longer);
    EXPECT_TRUE(record.UntouchedFrom(toldThere));
  });
  asked.get_future().wait();
  EXPECT_EQ(toldThere, longer.size());
  EXPECT_GT(toldThere, toldHere);
  EXPECT_LT(toldThere - toldHere, kGuard);
  Record here(id, toldHere, 0);
  EXPECT_EQ(effect->Face().GetChunk(id, here.Header()), kIncorrectChunkSize);
  EXPECT_TRUE(here.UntouchedFrom(0));
  taken.set_value();
  there.join();
}

}  // namespace
