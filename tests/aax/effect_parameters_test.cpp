// The default effect-parameters object with parameters of each type and no host: the
// 'elck' chunk written, compared and restored, short names, the change counter.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "AAX_SDK/Interfaces/AAX_CBinaryDisplayDelegate.h"
#include "AAX_SDK/Interfaces/AAX_CBinaryTaperDelegate.h"
#include "AAX_SDK/Interfaces/AAX_CEffectParameters.h"
#include "AAX_SDK/Interfaces/AAX_CLinearTaperDelegate.h"
#include "AAX_SDK/Interfaces/AAX_CNumberDisplayDelegate.h"
#include "AAX_SDK/Interfaces/AAX_CParameter.h"

namespace {

constexpr uint32_t kElck = AAX_CEffectParameters::kControlsChunkId;

class TestEffect : public AAX_CEffectParameters {
 public:
  AAX_Result SetUpEffect() override {
    mParameterManager.AddParameter(new AAX_CParameter<bool>(
        kBypassIdentifier, AAX_CString("Bypass"), false, AAX_CBinaryTaperDelegate<bool>(),
        AAX_CBinaryDisplayDelegate<bool>("off", "on"), true));
    mParameterManager.AddParameter(new AAX_CParameter<double>(
        "gain", AAX_CString("Gain\nGn\nG"), 50.0, AAX_CLinearTaperDelegate<double>(0.0, 100.0),
        AAX_CNumberDisplayDelegate<double>(), true));
    mParameterManager.AddParameter(new AAX_CParameter<int>(
        "mode", AAX_CString("Frequency"), 1, AAX_CLinearTaperDelegate<int>(0, 3),
        AAX_CNumberDisplayDelegate<int>(), true));
    // A second parameter with a known identifier is not taken.
    auto* twin = new AAX_CParameter<int>("mode", AAX_CString("Twin"), 0, AAX_CLinearTaperDelegate<int>(0, 3),
                                         AAX_CNumberDisplayDelegate<int>(), true);
    mParameterManager.AddParameter(twin);
    delete twin;
    return AAX_SUCCESS;
  }
  // Without a host, values the effect sets apply at once instead of going out as requests.
  void ApplyOwnValuesAtOnce() {
    for (int32_t i = 0; i < mParameterManager.Count(); ++i) mParameterManager.At(i)->SetAutomationDelegate(nullptr);
  }
};

struct EffectRef {
  EffectRef() : effect(new TestEffect) {
    effect->EffectFace()->AddRef();
    EXPECT_EQ(effect->Initialize(nullptr), 0);
    effect->ApplyOwnValuesAtOnce();
  }
  ~EffectRef() {
    effect->Uninitialize();
    effect->EffectFace()->Release();
  }
  TestEffect* operator->() { return effect; }
  TestEffect* effect;
};

std::vector<char> Record(uint32_t size) {
  std::vector<char> record(AAX_ChunkBlockBytes(size) + 16, 0);
  reinterpret_cast<AAX_ChunkBlock*>(record.data())->fChunkID = kElck;
  return record;
}

TEST(AaxEffectParameters, TheControlsChunkRoundTripsWithoutTheBypass) {
  EffectRef effect;
  int32_t count = 0;
  effect->GetParameterCount(&count);
  EXPECT_EQ(count, 3);
  std::vector<char> record = Record(512);
  auto* block = reinterpret_cast<AAX_ChunkBlock*>(record.data());
  EXPECT_EQ(effect->GetChunk(kElck, block), AAX_ERROR_INCORRECT_CHUNK_SIZE);  // no size asked
  uint32_t size = 0;
  ASSERT_EQ(effect->GetChunkSize(kElck, &size), 0);
  ASSERT_EQ(effect->GetChunk(kElck, block), 0);
  EXPECT_EQ(block->fSize, static_cast<int32_t>(size));
  EXPECT_EQ(block->fVersion, -1);
  EXPECT_STREQ(block->fName, "Complete Controls State");
  bool equal = false;
  EXPECT_EQ(effect->CompareChunk(block, &equal), 0);
  EXPECT_TRUE(equal);
  effect->ApplyHostParameterValue("gain", 0.25);
  effect->ApplyHostParameterValue("MasterBypassID", 1.0);
  EXPECT_EQ(effect->CompareChunk(block, &equal), 0);
  EXPECT_FALSE(equal);
  ASSERT_EQ(effect->SetChunk(kElck, block), 0);
  double value = 0.0;
  effect->GetParameterValue("gain", &value);
  EXPECT_DOUBLE_EQ(value, 0.5);
  effect->GetParameterValue("MasterBypassID", &value);
  EXPECT_DOUBLE_EQ(value, 1.0);  // left out of the chunk
  const int32_t corrupt[4] = {4, 0, 0, 0};
  std::vector<char> bad = Record(16);
  auto* badBlock = reinterpret_cast<AAX_ChunkBlock*>(bad.data());
  badBlock->fSize = 16;
  std::memcpy(badBlock->fData, corrupt, sizeof corrupt);
  effect->ApplyHostParameterValue("gain", 0.75);
  EXPECT_NE(effect->SetChunk(kElck, badBlock), 0);
  effect->GetParameterValue("gain", &value);
  EXPECT_DOUBLE_EQ(value, 0.75);
  EXPECT_EQ(effect->GetChunk(0x51783732, block), AAX_ERROR_INVALID_CHUNK_ID);
}

TEST(AaxEffectParameters, ShortNamesAndTheChangeCounter) {
  EffectRef effect;
  AAX_CString name;
  EXPECT_EQ(effect->GetParameterShortName("gain", &name, 2), 0);
  EXPECT_STREQ(name.Get(), "Gn");
  EXPECT_EQ(effect->GetParameterShortName("gain", &name, 0), 0);
  EXPECT_STREQ(name.Get(), "");
  EXPECT_EQ(effect->GetParameterShortName("mode", &name, 4), 0);
  EXPECT_STREQ(name.Get(), "Freq");
  EXPECT_EQ(effect->GetParameterShortName("gain", nullptr, 4), AAX_ERROR_INVALID_STRING_CONVERSION);
  int32_t before = 0;
  effect->GetChangeCount(&before);
  effect->ApplyHostParameterValue("gain", 0.9);
  effect->ApplyHostParameterValue("gain", 0.9);
  int32_t after = 0;
  effect->GetChangeCount(&after);
  EXPECT_EQ(after, before + 1);
  AAX_CString bypass;
  effect->GetBypassParameterId(&bypass);
  EXPECT_STREQ(bypass.Get(), "MasterBypassID");
  int32_t index = 0;
  EXPECT_EQ(effect->GetParameterIndex("mode", &index), 0);
  EXPECT_EQ(index, 2);
  EXPECT_EQ(AAX_CEffectParameters::NormalizedToInt32Range(1.0), 2147483647);
  EXPECT_EQ(AAX_CEffectParameters::NormalizedToInt32Range(0.0), -2147483647 - 1);
}

}  // namespace
