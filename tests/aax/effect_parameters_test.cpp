// The default effect-parameters object with parameters of each type and no host: the
// 'elck' chunk written, compared and restored, short names, the change counter.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "AAX_SDK/Interfaces/AAX_CBinaryDisplayDelegate.h"
#include "AAX_SDK/Interfaces/AAX_CBinaryTaperDelegate.h"
#include "AAX_SDK/Interfaces/AAX_CEffectParameters.h"
#include "AAX_SDK/Interfaces/AAX_CLinearTaperDelegate.h"
#include "AAX_SDK/Interfaces/AAX_CNumberDisplayDelegate.h"
#include "AAX_SDK/Interfaces/AAX_CParameter.h"

namespace {

// Drives effect-parameters objects and a parameter set directly, with no host behind them.
// Initialize leads to the subclass's SetUpEffect, which adds the parameters, and the holders
// EffectRef and Held pair that call and the reference they take with Uninitialize and Release at
// scope end. The chunk tests build raw records, hand them to CompareChunk or SetChunk, and read
// the outcome back as normalized values between 0 and 1. Tests with a table of effect cases make a
// new effect for each row, while the parameter-set test runs its rows in order against one set.
constexpr uint32_t kElck = AAX_CEffectParameters::kControlsChunkId;

// One parameter each of bool, double and int. The tests rely on the order in which they are added
// (bypass 0, gain 1, mode 2) and on the linear ranges: gain 50 of 0 to 100 reads as 0.5, and mode
// 3 of 0 to 3 reads as 1.0.
class TestEffect : public AAX_CEffectParameters {
 public:
  AAX_Result SetUpEffect() override {
    mParameterManager.AddParameter(new AAX_CParameter<bool>(
        kBypassIdentifier, AAX_CString("Bypass"), false, AAX_CBinaryTaperDelegate<bool>(),
        AAX_CBinaryDisplayDelegate<bool>("off", "on"), true));
    // The name holds three variants separated by newlines, from which the short-name test expects
    // one to be picked by length.
    mParameterManager.AddParameter(new AAX_CParameter<double>(
        "gain", AAX_CString("Gain\nGn\nG"), 50.0, AAX_CLinearTaperDelegate<double>(0.0, 100.0),
        AAX_CNumberDisplayDelegate<double>(), true));
    mParameterManager.AddParameter(new AAX_CParameter<int>(
        "mode", AAX_CString("Frequency"), 1, AAX_CLinearTaperDelegate<int>(0, 3),
        AAX_CNumberDisplayDelegate<int>(), true));
    // A second parameter with a known identifier is not taken.
    auto* twin = new AAX_CParameter<int>("mode", AAX_CString("Twin"), 0, AAX_CLinearTaperDelegate<int>(0, 3),
                                         AAX_CNumberDisplayDelegate<int>(), true);
    // The set owns the parameters it accepts and deletes them itself. This one is refused because
    // "mode" is already present, so it still belongs to the caller and has to be deleted here.
    mParameterManager.AddParameter(twin);
    delete twin;
    return AAX_SUCCESS;
  }
  // Without a host, values the effect sets apply at once instead of going out as requests.
  void ApplyOwnValuesAtOnce() {
    // This has to run after Initialize, because before that the manager holds no parameters to
    // detach.
    for (int32_t i = 0; i < mParameterManager.Count(); ++i) mParameterManager.At(i)->SetAutomationDelegate(nullptr);
  }
};

struct EffectRef {
  EffectRef() : effect(new TestEffect) {
    // The effect is reference counted, so the destructor gives this reference back with Release
    // instead of using delete.
    effect->EffectFace()->AddRef();
    // EXPECT is used because GoogleTest's ASSERT macros return from the enclosing function with a
    // value-less return statement and cannot be used in a constructor.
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
  // The zero fill leaves every header field except the chunk id at 0, so a size or version found
  // there later was written by the effect. The 16 bytes are spare room past the requested data.
  std::vector<char> record(AAX_ChunkBlockBytes(size) + 16, 0);
  reinterpret_cast<AAX_ChunkBlock*>(record.data())->fChunkID = kElck;
  return record;
}

// Follows one chunk through its life: written at the default values, compared equal, compared
// unequal after a change, then restored. A damaged chunk and a foreign id come last.
TEST(AaxEffectParameters, TheControlsChunkRoundTripsWithoutTheBypass) {
  EffectRef effect;
  int32_t count = 0;
  effect->GetParameterCount(&count);
  EXPECT_EQ(count, 3);
  // GetChunk is given no capacity, so the record must already be large enough. Raise 512 if
  // parameters added to TestEffect make the chunk outgrow it.
  std::vector<char> record = Record(512);
  auto* block = reinterpret_cast<AAX_ChunkBlock*>(record.data());
  EXPECT_EQ(effect->GetChunk(kElck, block), AAX_ERROR_INCORRECT_CHUNK_SIZE);  // no size asked
  uint32_t size = 0;
  // GetChunkSize must come before GetChunk. The block is the same one that was just refused, so
  // what makes the second attempt succeed is state kept in the effect, not anything in the record.
  ASSERT_EQ(effect->GetChunkSize(kElck, &size), 0);
  ASSERT_EQ(effect->GetChunk(kElck, block), 0);
  EXPECT_EQ(block->fSize, static_cast<int32_t>(size));
  EXPECT_EQ(block->fVersion, -1);
  EXPECT_STREQ(block->fName, "Complete Controls State");
  bool equal = false;
  EXPECT_EQ(effect->CompareChunk(block, &equal), 0);
  EXPECT_TRUE(equal);
  effect->ApplyHostParameterValue("gain", 0.25);
  // The bypass moves away from its default of off as well, so that the restore below can show
  // whether the chunk carries it: a stored bypass would come back as 0.0.
  effect->ApplyHostParameterValue("MasterBypassID", 1.0);
  EXPECT_EQ(effect->CompareChunk(block, &equal), 0);
  EXPECT_FALSE(equal);
  ASSERT_EQ(effect->SetChunk(kElck, block), 0);
  double value = 0.0;
  effect->GetParameterValue("gain", &value);
  EXPECT_DOUBLE_EQ(value, 0.5);
  effect->GetParameterValue("MasterBypassID", &value);
  EXPECT_DOUBLE_EQ(value, 1.0);  // left out of the chunk
  // Whatever the byte order of the machine, these integers do not begin with the four bytes 1, 1,
  // 1, 1 that a readable chunk starts with.
  const int32_t corrupt[4] = {4, 0, 0, 0};
  std::vector<char> bad = Record(16);
  auto* badBlock = reinterpret_cast<AAX_ChunkBlock*>(bad.data());
  badBlock->fSize = 16;
  std::memcpy(badBlock->fData, corrupt, sizeof corrupt);
  // Gain gets a value that is neither its default nor the one in the good chunk, so a failed
  // restore that still touched it would be noticed.
  effect->ApplyHostParameterValue("gain", 0.75);
  EXPECT_NE(effect->SetChunk(kElck, badBlock), 0);
  effect->GetParameterValue("gain", &value);
  EXPECT_DOUBLE_EQ(value, 0.75);
  EXPECT_EQ(effect->GetChunk(0x51783732, block), AAX_ERROR_INVALID_CHUNK_ID);
}

// An 'elck' record holding exactly these data bytes, with a size field of its own.
std::vector<char> ElckRecord(const std::vector<uint8_t>& data, int32_t sizeField) {
  // The buffer is sized from the real data and not from sizeField, so a row can claim a negative
  // or too small size while the copy below still fits.
  std::vector<char> record(AAX_ChunkBlockBytes(data.size()), 0);
  auto* block = reinterpret_cast<AAX_ChunkBlock*>(record.data());
  block->fChunkID = kElck;
  block->fSize = sizeField;
  std::memcpy(block->fData, data.data(), data.size());
  return record;
}

// Each inner brace list becomes a byte vector holding exactly the listed values: {0} adds one zero
// byte and {0, 0} adds two.
std::vector<uint8_t> Bytes(std::initializer_list<std::vector<uint8_t>> parts) {
  std::vector<uint8_t> all;
  for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

// The terminating NUL is left out on purpose. Callers add it, with any padding, as separate bytes,
// which lets the malformed rows omit it.
std::vector<uint8_t> Text(const char* text) { return std::vector<uint8_t>(text, text + std::strlen(text)); }

// The four bytes every readable chunk here begins with; a row below changes the last one to 2 and
// expects a refusal.
const std::vector<uint8_t> kElckHeader = {1, 1, 1, 1};
// The leading bits 0x403 give the exponent 1027 - 1023 = 4, and the 9 that follows gives 1 + 9/16,
// so the value is 1.5625 * 16 = 25. On gain's range of 0 to 100 that is 0.25 normalized.
const std::vector<uint8_t> kGain25 = {0x40, 0x39, 0, 0, 0, 0, 0, 0};  // 25.0, big-endian

// A chunk of a later version with an entry of a kind this one does not know: the entries
// it knows are applied and compared, the other is passed over.
TEST(AaxEffectParameters, AnEntryOfAnUnknownKindCostsNothingElse) {
  EffectRef effect;
  // An entry is a type letter, an underscore, the identifier, a NUL and then the value. "d_gain"
  // takes 6 bytes, so a second zero pads it to 8, while "x_later" reaches 8 with its NUL alone.
  // The unknown entry carries no value bytes, so "l_mode" follows directly with a big-endian 3. It
  // is placed last so that its value is reached only by getting past the unknown entry.
  const std::vector<uint8_t> data = Bytes({kElckHeader, Text("d_gain"), {0, 0}, kGain25,
                                           Text("x_later"), {0}, Text("l_mode"), {0, 0}, {0, 0, 0, 3}});
  std::vector<char> record = ElckRecord(data, static_cast<int32_t>(data.size()));
  const auto* block = reinterpret_cast<const AAX_ChunkBlock*>(record.data());
  // Starts as true so that the false expected next must have been written by CompareChunk. The
  // effect still has gain 50 and mode 1, against 25 and 3 in the chunk.
  bool equal = true;
  EXPECT_EQ(effect->CompareChunk(block, &equal), 0);
  EXPECT_FALSE(equal);
  EXPECT_EQ(effect->SetChunk(kElck, block), 0);
  double value = 0.0;
  effect->GetParameterValue("gain", &value);
  EXPECT_DOUBLE_EQ(value, 0.25);
  effect->GetParameterValue("mode", &value);
  EXPECT_DOUBLE_EQ(value, 1.0);
  // Equality is judged on the known entries alone: neither the unknown entry nor the bypass, which
  // this chunk lacks, makes the result false.
  EXPECT_EQ(effect->CompareChunk(block, &equal), 0);
  EXPECT_TRUE(equal);
}

// Data that cannot be read to its end changes no value and answers -20026, in both the
// restore and the comparison.
TEST(AaxEffectParameters, AnUnreadableControlsChunkChangesNothingAndFails) {
  // 20 bytes in all: 4 of header, 8 for the padded name and 8 for the value.
  const std::vector<uint8_t> valid = Bytes({kElckHeader, Text("d_gain"), {0, 0}, kGain25});
  // Each size field decides where reading must stop. With 14, the value that starts at offset 12
  // has only 2 of its 8 bytes. The sizes 10 and 11 end exactly at the last letter, so no NUL is
  // found inside the data. The wrong header keeps the correct size of 20, which leaves the header
  // as its only defect.
  const struct {
    const char* what;
    std::vector<uint8_t> data;
    int32_t sizeField;
  } cases[] = {
      {"the value passes the size", valid, 14},
      {"a text without its NUL", Bytes({kElckHeader, Text("l_mode")}), 10},
      {"a string without its NUL", Bytes({kElckHeader, Text("r_x"), {0}, Text("abc")}), 11},
      {"a wrong header", Bytes({{1, 1, 1, 2}, Text("d_gain"), {0, 0}, kGain25}), 20},
      {"a negative size", valid, -20},
      {"a size below the header", valid, 3},
  };
  for (const auto& c : cases) {
    EffectRef effect;
    // Differs from both the default 0.5 and the 0.25 stored in the valid data, so a partial
    // restore or a reset to defaults would show.
    effect->ApplyHostParameterValue("gain", 0.75);
    std::vector<char> record = ElckRecord(c.data, c.sizeField);
    const auto* block = reinterpret_cast<const AAX_ChunkBlock*>(record.data());
    EXPECT_EQ(effect->SetChunk(kElck, block), AAX_ERROR_MALFORMED_CHUNK) << c.what;
    double value = 0.0;
    effect->GetParameterValue("gain", &value);
    EXPECT_DOUBLE_EQ(value, 0.75) << c.what;
    // Preset to true because a failing comparison must still write false, not leave the caller's
    // variable alone.
    bool equal = true;
    EXPECT_EQ(effect->CompareChunk(block, &equal), AAX_ERROR_MALFORMED_CHUNK) << c.what;
    EXPECT_FALSE(equal) << c.what;
  }
}

TEST(AaxEffectParameters, ShortNamesAndTheChangeCounter) {
  EffectRef effect;
  AAX_CString name;
  // With room for 2 characters both "Gn" and "G" would fit, and the longer one is expected.
  EXPECT_EQ(effect->GetParameterShortName("gain", &name, 2), 0);
  EXPECT_STREQ(name.Get(), "Gn");
  // A length of 0 succeeds and must overwrite the "Gn" left in name by the previous call.
  EXPECT_EQ(effect->GetParameterShortName("gain", &name, 0), 0);
  EXPECT_STREQ(name.Get(), "");
  // "Frequency" has no shorter variant, so it is cut to its first 4 characters.
  EXPECT_EQ(effect->GetParameterShortName("mode", &name, 4), 0);
  EXPECT_STREQ(name.Get(), "Freq");
  EXPECT_EQ(effect->GetParameterShortName("gain", nullptr, 4), AAX_ERROR_INVALID_STRING_CONVERSION);
  // The counter is compared with an earlier reading because adding and initializing parameters may
  // already have moved it. Setting 0.9 twice counts once: the second call changes nothing.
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
  // Written as a subtraction because 2147483648 does not fit a 32-bit int, so negating that
  // literal would give an expression of a wider type.
  EXPECT_EQ(AAX_CEffectParameters::NormalizedToInt32Range(0.0), -2147483647 - 1);
}

// ---- Notifications, step counts and the parameter set ----

// An effect that may carry a "PreviewID" parameter and a parameter of any step count.
class PreviewEffect : public AAX_CEffectParameters {
 public:
  // The arguments are only stored here; the parameters are created later, when Initialize runs
  // SetUpEffect.
  PreviewEffect(bool withPreview, uint32_t steps) : mWithPreview(withPreview), mSteps(steps) {}
  AAX_Result SetUpEffect() override {
    if (mWithPreview) {
      mParameterManager.AddParameter(new AAX_CParameter<bool>(
          kPreviewIdentifier, AAX_CString("Preview"), false, AAX_CBinaryTaperDelegate<bool>(),
          AAX_CBinaryDisplayDelegate<bool>("off", "on"), true));
    }
    auto* stepped = new AAX_CParameter<int>("steps", AAX_CString("Steps"), 0, AAX_CLinearTaperDelegate<int>(0, 3),
                                            AAX_CNumberDisplayDelegate<int>(), true);
    // Sets the count directly, so it can take values unrelated to the four integers of the 0 to 3
    // range, including ones beyond the signed limit.
    stepped->SetStepCount(mSteps);
    mParameterManager.AddParameter(stepped);
    // Detached here and not by the holder, since Held works with any effect type and calls only
    // the general interface.
    for (int32_t i = 0; i < mParameterManager.Count(); ++i) mParameterManager.At(i)->SetAutomationDelegate(nullptr);
    return AAX_SUCCESS;
  }
  // False covers a missing parameter as well as one that is off, so a test that must tell the two
  // apart also has to check the parameter count.
  bool Preview() const {
    const AAX_IParameter* preview = mParameterManager.FindParameter(kPreviewIdentifier);
    bool on = false;
    return preview && preview->GetValueAsBool(&on) && on;
  }

 private:
  bool mWithPreview;
  uint32_t mSteps;
};

template <typename Effect>
struct Held {
  // The arguments go to the effect's constructor in parentheses, which allows a plain int such as
  // 2 to convert to uint32_t; braces would reject that as narrowing.
  template <typename... Args>
  explicit Held(Args... args) : effect(new Effect(args...)) {
    effect->EffectFace()->AddRef();
    EXPECT_EQ(effect->Initialize(nullptr), 0);
  }
  ~Held() {
    effect->Uninitialize();
    effect->EffectFace()->Release();
  }
  Effect* operator->() { return effect; }
  Effect* effect;
};

// 'ASPv' sets the "PreviewID" parameter from the int32 it carries; without that parameter,
// without data or for any other type nothing happens, and the answer is always 0.
TEST(AaxEffectParameters, ThePreviewNotificationSetsThePreviewParameter) {
  constexpr int32_t kPreview = AAX_CEffectParameters::kNotificationPreview;
  const struct {
    const char* what;
    bool withPreview;
    bool startOn;
    int32_t type;
    bool withData;
    int32_t data;
    bool preview;
  } cases[] = {
      {"on", true, false, kPreview, true, 1, true},
      {"any value but 0 is on", true, false, kPreview, true, -7, true},
      {"off", true, true, kPreview, true, 0, false},
      {"no data", true, true, kPreview, false, 0, true},
      {"another type", true, false, 0x4158746E /* 'AXtn' */, true, 1, false},
      {"no preview parameter", false, false, kPreview, true, 1, false},
  };
  for (const auto& c : cases) {
    Held<PreviewEffect> effect(c.withPreview, 4u);
    int32_t on = 1;
    if (c.startOn) {
      // The starting state is set through the same notification, so the rows that begin with
      // preview on also depend on the "on" case working.
      ASSERT_EQ(effect->OnHostNotification(kPreview, &on, sizeof on), 0) << c.what;
    }
    EXPECT_EQ(effect->Preview(), c.startOn) << c.what;
    int32_t data = c.data;
    // The size is passed even when the pointer is null, so the missing pointer alone marks the "no
    // data" row.
    EXPECT_EQ(effect->OnHostNotification(c.type, c.withData ? &data : nullptr, sizeof data), 0) << c.what;
    EXPECT_EQ(effect->Preview(), c.preview) << c.what;
    int32_t count = 0;
    effect->GetParameterCount(&count);
    // Shows that the notification does not create a preview parameter where the effect has none.
    EXPECT_EQ(count, c.withPreview ? 2 : 1) << c.what;
  }
}

// A step count that does not fit a signed 32-bit integer is refused with -20033 and the
// caller's value is left as it was.
TEST(AaxEffectParameters, AStepCountBeyondTheSignedRangeIsAnOverflow) {
  // The rows sit on both sides of the limit: 2147483647 is the largest value that fits and
  // 2147483648 the first that does not. A plain cast would turn 4294967295 into -1, so the
  // expected -5 also rules out a converted value being stored.
  const struct {
    uint32_t steps;
    AAX_Result result;
    int32_t out;
  } cases[] = {
      {2, 0, 2},
      {2147483647u, 0, 2147483647},
      {2147483648u, AAX_ERROR_SIGNED_INT_OVERFLOW, -5},
      {4294967295u, AAX_ERROR_SIGNED_INT_OVERFLOW, -5},
  };
  for (const auto& c : cases) {
    Held<PreviewEffect> effect(false, c.steps);
    int32_t out = -5;
    EXPECT_EQ(effect->GetParameterStepCount("steps", &out), c.result) << c.steps;
    EXPECT_EQ(out, c.out) << c.steps;
  }
  Held<PreviewEffect> effect(false, 2);
  int32_t out = -5;
  EXPECT_EQ(effect->GetParameterStepCount("missing", &out), AAX_ERROR_INVALID_PARAMETER_ID);
  EXPECT_EQ(effect->GetParameterStepCount(nullptr, &out), AAX_ERROR_INVALID_PARAMETER_ID);
  EXPECT_EQ(out, -5);
}

// A parameter whose destruction is counted.
class CountedParameter : public AAX_CParameter<int> {
 public:
  // The counter is held by reference and must outlive the parameter, whose destructor writes to
  // it.
  CountedParameter(const char* id, const char* name, int& destroyed)
      : AAX_CParameter<int>(id, AAX_CString(name), 0, AAX_CLinearTaperDelegate<int>(0, 3),
                            AAX_CNumberDisplayDelegate<int>(), true),
        mDestroyed(destroyed) {}
  ~CountedParameter() override { ++mDestroyed; }

 private:
  int& mDestroyed;
};

// Copies the identifiers into strings, so the list stays valid after the parameters are deleted.
std::vector<std::string> IdsOf(const AAX_CParameterSet& set) {
  std::vector<std::string> ids;
  for (int32_t i = 0; i < set.Count(); ++i) ids.emplace_back(set.At(i)->GetIdentifier());
  return ids;
}

// Parameters found by name in list order, removed by identifier or object: the later ones
// move down, the index forgets the identifier and the object is deleted; what names no
// parameter changes nothing.
TEST(AaxParameterSet, FindByNameAndRemove) {
  // Declared before the set so that it is destroyed after it: parameters still in the set when the
  // test ends early also count their destruction.
  int destroyed = 0;
  AAX_CParameterSet set;
  set.AddParameter(new CountedParameter("a", "Gain", destroyed));
  set.AddParameter(new CountedParameter("b", "Mix", destroyed));
  set.AddParameter(new CountedParameter("c", "Gain", destroyed));
  set.AddParameter(new CountedParameter("d", "", destroyed));

  // Names must match exactly, including case and trailing spaces. "Gain" belongs to both "a" and
  // "c" and yields the earlier one, and a null name is treated like an empty one, which finds "d".
  const struct {
    const char* name;
    const char* found;  // identifier, or null
  } lookups[] = {{"Gain", "a"}, {"Mix", "b"}, {"", "d"}, {nullptr, "d"}, {"gain", nullptr}, {"Gain ", nullptr}};
  for (const auto& lookup : lookups) {
    const AAX_IParameter* parameter = set.FindParameterByName(lookup.name);
    if (!lookup.found) {
      EXPECT_EQ(parameter, nullptr) << lookup.name;
    } else {
      ASSERT_NE(parameter, nullptr) << (lookup.name ? lookup.name : "(null)");
      EXPECT_STREQ(parameter->GetIdentifier(), lookup.found);
    }
  }

  // The rows build on each other and cannot be reordered: left and destroyed give the state after
  // all removals so far. Wrapping each removal in a function also delays FindParameter("c") until
  // its row runs.
  const struct {
    const char* what;
    std::function<void()> remove;
    std::vector<std::string> left;
    int destroyed;
  } removals[] = {
      {"a null identifier", [&] { set.RemoveParameter(nullptr); }, {"a", "b", "c", "d"}, 0},
      {"a missing identifier", [&] { set.RemoveParameter("x"); }, {"a", "b", "c", "d"}, 0},
      {"a null object", [&] { set.RemoveParameterObject(nullptr); }, {"a", "b", "c", "d"}, 0},
      {"the first", [&] { set.RemoveParameter("a"); }, {"b", "c", "d"}, 1},
      {"the same again", [&] { set.RemoveParameter("a"); }, {"b", "c", "d"}, 1},
      {"one by its object", [&] { set.RemoveParameterObject(set.FindParameter("c")); }, {"b", "d"}, 2},
      {"the last", [&] { set.RemoveParameter("d"); }, {"b"}, 3},
  };
  for (const auto& removal : removals) {
    removal.remove();
    EXPECT_EQ(IdsOf(set), removal.left) << removal.what;
    EXPECT_EQ(destroyed, removal.destroyed) << removal.what;
  }
  EXPECT_EQ(set.FindParameter("a"), nullptr);
  // "b" started at index 1 and moved down when "a" was removed, so the lookup index must have been
  // updated along with the list.
  EXPECT_EQ(set.IndexOf("b"), 0);
  EXPECT_EQ(set.FindParameterByName("Gain"), nullptr);  // both Gains are gone
  // A removed identifier can be added again.
  set.AddParameter(new CountedParameter("a", "Again", destroyed));
  // The returning identifier goes to the end and does not regain its old first place.
  EXPECT_EQ(IdsOf(set), (std::vector<std::string>{"b", "a"}));
  set.RemoveAllParameters();
  // Three were deleted by the removals above; the remaining "b" and the new "a" make five.
  EXPECT_EQ(destroyed, 5);
  EXPECT_EQ(set.Count(), 0);
}

}  // namespace
