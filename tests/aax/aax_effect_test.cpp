// The effect inside the built AAX bundle as an AAX host drives it: the parameters the host
// sees, automation both ways, the plug-in state chunk, rendering through the process
// procedure, the latency it reports, and teardown.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <iterator>
#include <map>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "aax_effect_fixture.h"
#include "hosts/aax/EffectInstance.h"
#include "platform/win32/standin_test.h"
#include "state/state_test_support.h"
#include "tests/support/refused_records.h"
#include "tests/support/state_texts.h"

namespace {

using aaxhost::EffectInstance;
using aaxhost::HostString;
using Channels = std::vector<std::vector<float>>;

constexpr int32_t kInvalidParameterId = -20001;
constexpr int32_t kInvalidChunkIndex = -20006;
constexpr int32_t kInvalidChunkId = -20007;
constexpr int32_t kIncorrectChunkSize = -20008;
constexpr int32_t kMalformedChunk = -20026;
constexpr int kBlock = 512;
// The largest chunk the effect takes (IPluginAAX::kMaxChunkSize).
constexpr size_t kMaxChunkSize = 512 * 1024;

Channels Noise(int channels, size_t frames, unsigned seed) {
  std::mt19937 random(seed);
  std::uniform_real_distribution<float> uniform(-0.5f, 0.5f);
  Channels noise(static_cast<size_t>(channels), std::vector<float>(frames));
  for (auto& channel : noise) {
    for (float& sample : channel) sample = uniform(random);
  }
  return noise;
}

// The lag at which the output best matches the input (cross-correlation peak).
int MeasuredDelay(const std::vector<float>& in, const std::vector<float>& out, int maxLag) {
  int best = -1;
  double bestValue = 0.0;
  for (int lag = 0; lag <= maxLag; ++lag) {
    double sum = 0.0;
    for (size_t i = static_cast<size_t>(lag); i < out.size(); ++i) sum += double(out[i]) * in[i - lag];
    if (sum > bestValue) {
      bestValue = sum;
      best = lag;
    }
  }
  return best;
}

class AaxEffectTest : public aax_test::AaxRegisteredBundleTest {
 protected:
  void TearDown() override {
    effects.clear();
    AaxRegisteredBundleTest::TearDown();
  }
  EffectInstance& Make(int channels = 2) {
    effects.push_back(std::make_unique<EffectInstance>(host, channels));
    EffectInstance& effect = *effects.back();
    std::string error;
    EXPECT_TRUE(effect.Create(error)) << error;
    EXPECT_EQ(effect.Initialize(), 0);
    return effect;
  }
  void Set(EffectInstance& effect, const char* name, const char* text) {
    const std::string id = effect.FindParameter(name);
    ASSERT_FALSE(id.empty()) << name;
    HostString value(text);
    double normalized = 0.0;
    ASSERT_EQ(effect.Face().ParameterTextToValue(id.c_str(), &normalized, &value), 0) << name << "=" << text;
    bool automatable = false;
    effect.Face().IsParameterAutomatable(id.c_str(), &automatable);
    if (automatable) {
      ASSERT_EQ(effect.Automate(id, normalized), 0);
      return;
    }
    // What a host may not automate reaches the effect through its state: a list's value is
    // its position.
    int32_t steps = 0;
    effect.Face().GetParameterStepCount(id.c_str(), &steps);
    ASSERT_GT(steps, 1) << name;
    std::string error;
    ASSERT_TRUE(effect.SetThroughState({{name, std::round(normalized * (steps - 1))}}, error)) << error;
    ASSERT_DOUBLE_EQ(Value(effect, id), normalized) << name << "=" << text;
  }
  double Value(EffectInstance& effect, const std::string& id) {
    double value = -1.0;
    EXPECT_EQ(effect.Face().GetParameterValue(id.c_str(), &value), 0);
    return value;
  }
  int Calls(const std::string& prefix, size_t from) const {
    int count = 0;
    for (const std::string& line : CallsFrom(from)) count += line.rfind(prefix, 0) == 0 ? 1 : 0;
    return count;
  }
  size_t Mark() const { return host.World().transcript.Calls().size(); }

  std::vector<std::unique_ptr<EffectInstance>> effects;
};

TEST_F(AaxEffectTest, TheHostSeesTheBypassThenOneParameterPerFrameworkParameter) {
  EffectInstance& effect = Make();
  const auto parameters = effect.Parameters();
  ASSERT_EQ(parameters.size(), 16u);
  EXPECT_EQ(parameters[0].id, "MasterBypassID");
  EXPECT_EQ(parameters[0].name, "Master Bypass");
  for (size_t i = 1; i < parameters.size(); ++i) EXPECT_EQ(parameters[i].id, std::to_string(i));
  HostString bypass;
  EXPECT_EQ(effect.Face().GetBypassParameterId(&bypass), 0);
  EXPECT_EQ(bypass.Text(), "MasterBypassID");
  for (int32_t index : {-1, 16}) {
    HostString id("x");
    EXPECT_EQ(effect.Face().GetParameterIdAt(index, &id), kInvalidParameterId) << index;
    EXPECT_EQ(id.Text(), "");
  }
  int32_t position = 7;
  EXPECT_EQ(effect.Face().GetParameterIndex("16", &position), kInvalidParameterId);
  EXPECT_EQ(position, -1);
  EXPECT_EQ(effect.Face().GetParameterIndex(nullptr, &position), kInvalidParameterId);
  EXPECT_EQ(effect.Face().GetParameterIndex("5", &position), 0);
  EXPECT_EQ(position, 5);
  EXPECT_EQ(effect.Face().ApplyHostParameterValue("16", 0.5), kInvalidParameterId);
  double value = 0.0;
  EXPECT_EQ(effect.Face().GetParameterValue("0", &value), kInvalidParameterId);
  int32_t info = 5;
  EXPECT_EQ(effect.Face().GetParameterValueInfo("1", 0, &info), -20009);
  EXPECT_EQ(info, 0);
}

// What the host is shown of each kind of parameter: type, steps, default, value texts and
// the values of texts.
TEST_F(AaxEffectTest, EachParameterDescribesItselfAsTheHostShowsIt) {
  struct Case {
    const char* id;
    const char* name;
    int32_t type;
    int32_t steps;
    bool automatable;
    const char* defaultText;
    double normalized;  // a value and its text
    const char* text;
  };
  const Case cases[] = {
      {"MasterBypassID", "Master Bypass", 0, 2, true, "bypass", 1.0, "on"},
      {"1", "GUI Scale", 1, 128, false, "1.00", 1.0, "3.00"},
      {"2", "ByPass", 0, 2, true, "Off", 1.0, "On"},
      {"4", "Quality", 0, 5, false, "Low", 1.0, "Max"},
      {"5", "Slope", 1, 128, true, "50.00%", 0.75, "75.00%"},
      {"6", "Center Frequency", 1, 128, true, "1000.00Hz", 1.0, "22000.00Hz"},
      {"10", "Channel Mode", 0, 5, true, "Stereo", 0.75, "Mid"},
      {"13", "Gain", 1, 128, true, "0.00dB", 1.0, "24.00dB"},
      {"14", "Filter Mode", 0, 3, true, "LP", 1.0, "ZD"},
  };
  EffectInstance& effect = Make();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    HostString name;
    EXPECT_EQ(effect.Face().GetParameterName(c.id, &name), 0);
    EXPECT_EQ(name.Text(), c.name);
    int32_t type = -1;
    int32_t steps = -1;
    bool automatable = !c.automatable;
    int32_t orientation = -1;
    EXPECT_EQ(effect.Face().GetParameterType(c.id, &type), 0);
    EXPECT_EQ(effect.Face().GetParameterStepCount(c.id, &steps), 0);
    EXPECT_EQ(effect.Face().IsParameterAutomatable(c.id, &automatable), 0);
    EXPECT_EQ(effect.Face().GetParameterOrientation(c.id, &orientation), 0);
    EXPECT_EQ(type, c.type);
    EXPECT_EQ(steps, c.steps);
    EXPECT_EQ(automatable, c.automatable);
    EXPECT_EQ(orientation, 0);
    double defaultValue = -1.0;
    EXPECT_EQ(effect.Face().GetParameterDefaultValue(c.id, &defaultValue), 0);
    EXPECT_EQ(effect.ValueText(c.id, defaultValue), c.defaultText);
    HostString current;
    EXPECT_EQ(effect.Face().GetParameterValueText(c.id, &current, 32), 0);
    EXPECT_EQ(current.Text(), c.defaultText);
    EXPECT_EQ(effect.ValueText(c.id, c.normalized), c.text);
    HostString text(c.text);
    double parsed = -1.0;
    EXPECT_EQ(effect.Face().ParameterTextToValue(c.id, &parsed, &text), 0);
    EXPECT_NEAR(parsed, c.normalized, 1e-9);
    HostString nonsense("no such value");
    EXPECT_EQ(effect.Face().ParameterTextToValue(c.id, &parsed, &nonsense), -20002);
  }
  // Numbers are taken without their unit too; texts are cut to the length asked for.
  HostString plain("75");
  double parsed = 0.0;
  EXPECT_EQ(effect.Face().ParameterTextToValue("5", &parsed, &plain), 0);
  EXPECT_NEAR(parsed, 0.75, 1e-9);
  HostString shortText;
  EXPECT_EQ(effect.Face().ParameterValueToText("6", 1.0, &shortText, 5), 0);
  EXPECT_EQ(shortText.Text(), "22000");
  HostString missing("x");
  EXPECT_EQ(effect.Face().ParameterValueToText("99", 0.5, &missing, 8), kInvalidParameterId);
  EXPECT_EQ(effect.Face().GetParameterName("99", &missing), 0);
  EXPECT_EQ(missing.Text(), "");
}

// Host to plug-in: the host applies a value; plug-in to host: a plug-in-side set is a
// request, stored only when the host applies it.
TEST_F(AaxEffectTest, AutomationTravelsBothWays) {
  EffectInstance& effect = Make();
  const std::string slope = effect.FindParameter("Slope");
  int32_t before = 0;
  effect.Face().GetChangeCount(&before);
  size_t mark = Mark();
  ASSERT_EQ(effect.Automate(slope, 0.75), 0);
  EXPECT_EQ(Calls("A.6(\"" + slope + "\"", mark), 1);
  EXPECT_DOUBLE_EQ(Value(effect, slope), 0.75);
  mark = Mark();
  ASSERT_EQ(effect.Automate(slope, 0.75), 0);
  EXPECT_EQ(Calls("A.6(", mark), 0);  // unchanged: not reported back
  int32_t after = 0;
  effect.Face().GetChangeCount(&after);
  EXPECT_EQ(after, before + 2);  // every applied value counts

  mark = Mark();
  ASSERT_EQ(effect.Face().SetParameterValue(slope.c_str(), 0.25), 0);
  EXPECT_EQ(CallsFrom(mark), (std::vector<std::string>{"A.7(\"" + slope + "\")",
                                                       "A.5(\"" + slope + "\",0.25)",
                                                       "A.8(\"" + slope + "\")"}));
  EXPECT_DOUBLE_EQ(Value(effect, slope), 0.75);  // a request until the host applies it
  EXPECT_EQ(effect.ApplyRequests(), 1);
  EXPECT_DOUBLE_EQ(Value(effect, slope), 0.25);

  EXPECT_EQ(effect.Face().BeginParameterTouch(slope.c_str()), 0);
  EXPECT_EQ(effect.Face().EndParameterTouch(slope.c_str()), 0);
  EXPECT_EQ(effect.Face().BeginParameterTouch("99"), kInvalidParameterId);
}

// The values of a restored state go to the host as requests; the host applies them, and
// plays them again from its automation. Each comes back exactly as the effect asked for
// it, and the parameter keeps its value to the last bit (7 % and 1000 Hz do not survive a
// conversion from their normalized form): the state saved afterwards is the one restored.
TEST_F(AaxEffectTest, AValueHandedBackAsItWasAskedForKeepsEveryBit) {
  EffectInstance& effect = Make();
  std::string error;
  ASSERT_TRUE(effect.SetThroughState({{"Slope", 7.0}, {"Center Frequency", 1000.0}}, error)) << error;
  std::vector<uint8_t> restored;
  ASSERT_EQ(effect.SaveChunk(restored, error), 0) << error;
  const std::vector<char> text(restored.begin(), restored.end());
  for (const auto& [name, value] : {std::pair<const char*, double>{"Slope", 7.0}, {"Center Frequency", 1000.0}}) {
    double saved = -1.0;
    ASSERT_TRUE(hoststate::ReadValueFromState(text, name, &saved, &error)) << error;
    EXPECT_TRUE(saved == value) << name << " saved as " << std::setprecision(17) << saved;
  }
  for (int pass = 0; pass < 3; ++pass) {
    for (const char* name : {"Slope", "Center Frequency"}) {
      const std::string id = effect.FindParameter(name);
      ASSERT_EQ(effect.Automate(id, Value(effect, id)), 0);
    }
  }
  std::vector<uint8_t> again;
  ASSERT_EQ(effect.SaveChunk(again, error), 0) << error;
  EXPECT_EQ(again, restored);
}

// The bypass parameter is the host's own: it changes no framework value.
TEST_F(AaxEffectTest, TheMasterBypassTouchesNoFrameworkParameter) {
  EffectInstance& effect = Make();
  std::vector<double> before;
  for (int i = 1; i <= 15; ++i) before.push_back(Value(effect, std::to_string(i)));
  ASSERT_EQ(effect.Automate("MasterBypassID", 1.0), 0);
  EXPECT_DOUBLE_EQ(Value(effect, "MasterBypassID"), 1.0);
  for (int i = 1; i <= 15; ++i) EXPECT_DOUBLE_EQ(Value(effect, std::to_string(i)), before[i - 1]) << i;
}

// Notifications the effect takes (track name, preview, offline rendering) and ignores all
// answer 0 and leave every value; the page-table request finds no description of its own
// (-20009) and, without a table that offers its first interface, answers 0. Every host
// reference taken for a table is given back.
TEST_F(AaxEffectTest, NotificationsAndThePageTableRequestByPosition) {
  EffectInstance& effect = Make();
  std::vector<double> before;
  for (int i = 0; i <= 15; ++i) before.push_back(Value(effect, i ? std::to_string(i) : "MasterBypassID"));
  HostString track("Bass");
  int32_t flag = 1;
  const struct {
    const char* what;
    int32_t type;
    void* data;
  } notifications[] = {
      {"track name", 0x4158746E, static_cast<aaxhost::HostStringInterface*>(&track)},
      {"track name without data", 0x4158746E, nullptr},
      {"preview without a preview parameter", 0x41535076, &flag},
      {"offline", 0x41586F66, nullptr},
      {"online", 0x41586F78, nullptr},
      {"unknown", 0x12345678, &flag},
  };
  for (const auto& n : notifications) EXPECT_EQ(effect.Face().OnHostNotification(n.type, n.data, 4), 0) << n.what;
  for (int i = 0; i <= 15; ++i) {
    EXPECT_EQ(Value(effect, i ? std::to_string(i) : "MasterBypassID"), before[static_cast<size_t>(i)]) << i;
  }

  auto& every = host.World().Make<aaxhost::HostPageTable>(aaxhost::Offer::kEvery);
  auto& none = host.World().Make<aaxhost::HostPageTable>(aaxhost::Offer::kNone);
  auto unknown = [](aaxhost::HostObject& object) {
    return static_cast<aaxhost::Unknown*>(object.FaceFor(aaxhost::ids::IID_Unknown));
  };
  EXPECT_EQ(effect.Face().OnPageTableRequest(1, 8, nullptr, unknown(every)), -20009);
  EXPECT_EQ(effect.Face().OnPageTableRequest(1, 8, nullptr, unknown(none)), 0);
  EXPECT_EQ(effect.Face().OnPageTableRequest(1, 8, nullptr, nullptr), 0);
  EXPECT_EQ(every.References(), 0);
  EXPECT_EQ(none.References(), 0);
}

// What a host may not automate ("Quality", the editor settings) keeps the value in effect
// when the host applies another: the host reads that value back, the state chunk and the
// latency stay as they were, and at the next idle time, never inside the host's call, the
// host is asked once to take the value in effect. An automatable parameter takes the value.
TEST_F(AaxEffectTest, AHostValueOfAParameterItMayNotAutomateLeavesTheEffectAsItRuns) {
  struct Case {
    const char* name;
    double hostValue;
    bool taken;
  };
  const Case cases[] = {
      {"GUI Scale", 1.0, false},           {"Toggle Tooltips", 0.0, false}, {"Quality", 1.0, false},
      {"Online Update Check", 0.0, false}, {"Slope", 1.0, true},
  };
  constexpr unsigned kIdleTimeMs = 100;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EffectInstance& effect = Make();
    const std::string id = effect.FindParameter(c.name);
    ASSERT_FALSE(id.empty());
    bool automatable = false;
    effect.Face().IsParameterAutomatable(id.c_str(), &automatable);
    ASSERT_EQ(automatable, c.taken);
    const double inEffect = Value(effect, id);
    ASSERT_NE(inEffect, c.hostValue);
    const int32_t latency = effect.ReportedLatency();
    std::vector<uint8_t> before;
    std::string error;
    ASSERT_EQ(effect.SaveChunk(before, error), 0) << error;

    ASSERT_EQ(effect.Automate(id, c.hostValue), 0);
    EXPECT_TRUE(effect.Automation().requests.empty()) << "a value was asked for inside the host's call";
    const double expected = c.taken ? c.hostValue : inEffect;
    EXPECT_DOUBLE_EQ(Value(effect, id), expected);
    std::vector<uint8_t> after;
    ASSERT_EQ(effect.SaveChunk(after, error), 0) << error;
    EXPECT_EQ(after == before, !c.taken) << "the chunk after the host's value";
    EXPECT_EQ(effect.ReportedLatency(), latency);

    standin::Pump(kIdleTimeMs);
    const std::vector<std::pair<std::string, double>> told = effect.Automation().requests;
    if (c.taken) {
      EXPECT_TRUE(told.empty());
    } else {
      EXPECT_EQ(told, (std::vector<std::pair<std::string, double>>{{id, inEffect}}));
    }
    effect.ApplyRequests();
    EXPECT_DOUBLE_EQ(Value(effect, id), expected);
    standin::Pump(kIdleTimeMs);
    EXPECT_TRUE(effect.Automation().requests.empty()) << "the host was asked again";
    std::vector<uint8_t> settled;
    ASSERT_EQ(effect.SaveChunk(settled, error), 0) << error;
    EXPECT_EQ(settled, after);
    effects.clear();
  }
}

// The value in effect of a parameter the host may not automate, handed back rounded to a
// float (GUI Scale 1.0 is normalized 0.2), is no other value: the chunk stays, and the host
// is asked for nothing.
TEST_F(AaxEffectTest, TheValueInEffectRoundedToAFloatIsNotRefused) {
  constexpr unsigned kIdleTimeMs = 100;
  EffectInstance& effect = Make();
  const std::string id = effect.FindParameter("GUI Scale");
  ASSERT_FALSE(id.empty());
  const double inEffect = Value(effect, id);
  const double host = static_cast<float>(inEffect);
  ASSERT_NE(host, inEffect);
  std::vector<uint8_t> before;
  std::string error;
  ASSERT_EQ(effect.SaveChunk(before, error), 0) << error;

  ASSERT_EQ(effect.Automate(id, host), 0);
  standin::Pump(kIdleTimeMs);
  EXPECT_TRUE(effect.Automation().requests.empty()) << "the host was asked to take the value in effect";
  std::vector<uint8_t> after;
  ASSERT_EQ(effect.SaveChunk(after, error), 0) << error;
  EXPECT_EQ(after, before);
}

// A host's edit of a parameter the effect takes, at a value whose normalized value is no
// float, then that value sent back in every block, exactly or rounded to a float: the edit is
// heard, and what is sent back changes nothing: the chunk stays that of the edit, and the
// effect sounds as one restored from it.
TEST_F(AaxEffectTest, AnEditIsHeardAndItsValueSentBackInEveryBlockChangesNothing) {
  const struct {
    const char* name;
    const char* value;
  } edits[] = {{"Slope", "73.3"}, {"Center Frequency", "1234.5678901234"}, {"Gain", "-3.21"}, {"Mix", "37.123456789"}};
  const Channels input = Noise(2, 16 * kBlock, 57);
  for (const auto& e : edits) {
    SCOPED_TRACE(e.name);
    EffectInstance& effect = Make();
    std::vector<uint8_t> opened;
    std::string error;
    // An opened project: the effect restored, so a value set before the first block settles.
    ASSERT_EQ(effect.SaveChunk(opened, error), 0) << error;
    ASSERT_EQ(effect.LoadChunk(opened), 0);
    const std::string id = effect.FindParameter(e.name);
    ASSERT_FALSE(id.empty());
    HostString text(e.value);
    double edit = 0.0;
    ASSERT_EQ(effect.Face().ParameterTextToValue(id.c_str(), &edit, &text), 0);
    const double asFloat = static_cast<float>(edit);
    ASSERT_NE(asFloat, edit);

    ASSERT_EQ(effect.Automate(id, edit), 0);
    std::vector<uint8_t> edited;
    ASSERT_EQ(effect.SaveChunk(edited, error), 0) << error;
    ASSERT_NE(edited, opened) << "the edit did not reach the state";
    Channels output;
    int sent = 0;
    effect.Render(input, output, kBlock, [&](int64_t) {
      ASSERT_EQ(effect.Automate(id, sent++ % 2 ? edit : asFloat), 0);
    });
    std::vector<uint8_t> after;
    ASSERT_EQ(effect.SaveChunk(after, error), 0) << error;
    EXPECT_EQ(after, edited) << "the value sent back changed the state";

    EffectInstance& restored = Make();
    ASSERT_EQ(restored.LoadChunk(edited), 0);
    Channels expected;
    restored.Render(input, expected, kBlock);
    EXPECT_TRUE(output == expected) << "the effect does not sound as one restored from its state";
  }
}

TEST_F(AaxEffectTest, TheStateChunkRoundTripsBitForBit) {
  EffectInstance& effect = Make();
  int32_t count = 0;
  EXPECT_EQ(effect.Face().GetChunkCount(&count), 0);
  EXPECT_EQ(count, 1);
  uint32_t id = 1;
  EXPECT_EQ(effect.Face().GetChunkIdAt(1, &id), kInvalidChunkIndex);
  EXPECT_EQ(id, 0u);
  EXPECT_EQ(effect.ChunkId(), 0x51783732u);  // 'Qx72'
  Set(effect, "Slope", "80");
  Set(effect, "Filter Mode", "NP");
  std::vector<uint8_t> saved;
  std::string error;
  ASSERT_EQ(effect.SaveChunk(saved, error), 0) << error;
  ASSERT_FALSE(saved.empty());

  EffectInstance& other = Make();
  const size_t mark = Mark();
  ASSERT_EQ(other.LoadChunk(saved), 0);
  for (int i = 1; i <= 15; ++i) {
    const std::string pid = std::to_string(i);
    EXPECT_EQ(Calls("A.5(\"" + pid + "\"", mark), 1) << pid;  // each value requested once
    EXPECT_DOUBLE_EQ(Value(other, pid), Value(effect, pid)) << pid;
  }
  std::vector<uint8_t> again;
  ASSERT_EQ(other.SaveChunk(again, error), 0) << error;
  EXPECT_EQ(again, saved);
}

// A host's record for GetChunk: `room` data bytes after the header, then guard bytes; the
// header's size field as the host sets it. Sized exactly, so a write past the room is also
// a heap overflow the sanitizers report.
struct HostRecord {
  HostRecord(size_t room, int32_t sizeField) : bytes(sizeof(aaxhost::ChunkHeader) + room + kGuard, 0xA5) {
    std::memset(bytes.data(), 0, sizeof(aaxhost::ChunkHeader));
    Header()->size = sizeField;
    this->room = room;
  }
  aaxhost::ChunkHeader* Header() { return reinterpret_cast<aaxhost::ChunkHeader*>(bytes.data()); }
  std::vector<uint8_t> Data() const {
    const auto* header = reinterpret_cast<const aaxhost::ChunkHeader*>(bytes.data());
    const auto first = bytes.begin() + sizeof(aaxhost::ChunkHeader);
    return std::vector<uint8_t>(first, first + std::max<int32_t>(header->size, 0));
  }
  bool GuardIntact() const {
    return std::all_of(bytes.begin() + static_cast<long>(sizeof(aaxhost::ChunkHeader) + room), bytes.end(),
                       [](uint8_t b) { return b == 0xA5; });
  }
  bool DataUntouched() const {
    return std::all_of(bytes.begin() + sizeof(aaxhost::ChunkHeader), bytes.end(),
                       [](uint8_t b) { return b == 0xA5; });
  }
  static constexpr size_t kGuard = 64;
  std::vector<uint8_t> bytes;
  size_t room = 0;
};

// GetChunkSize serialises the state once; the GetChunk of that save hands over exactly that
// image, however the state changed between the host's two calls (automation playing, a
// knob held).
TEST_F(AaxEffectTest, SaveHandsOverTheStateWhoseSizeTheHostWasTold) {
  EffectInstance& effect = Make();
  const uint32_t id = effect.ChunkId();
  for (const char* text : {"12345", "20", "1000"}) {  // longer, shorter, back
    SCOPED_TRACE(text);
    std::vector<uint8_t> before;
    std::string error;
    ASSERT_EQ(effect.SaveChunk(before, error), 0) << error;
    uint32_t size = 0;
    ASSERT_EQ(effect.Face().GetChunkSize(id, &size), 0);
    ASSERT_EQ(size, before.size());
    Set(effect, "Center Frequency", text);
    HostRecord record(size, 0);
    ASSERT_EQ(effect.Face().GetChunk(id, record.Header()), 0);
    EXPECT_EQ(static_cast<uint32_t>(record.Header()->size), size);
    EXPECT_TRUE(record.GuardIntact());
    EXPECT_EQ(record.Data(), before);
  }
}

// How long a kept image serves, after each sequence of host calls: "s" asks the size, "g"
// takes the chunk (size field 0), "m" moves "Center Frequency" (the host applies a value),
// "r" restores a saved state. Then the host takes the chunk once more with its size field
// at 0, or in another instance after the same calls, stating room enough. The image serves
// the save whose size was asked, and again only while it is still the state in effect;
// never after a restore. Without it the state in effect is written where the stated room
// holds it, and a record that states no room gets nothing and the failure code.
TEST_F(AaxEffectTest, AKeptImageServesItsSaveAndNeverOutlivesARestore) {
  // The state each step leaves, by the value of "Center Frequency": the default, each move,
  // the restored state.
  std::map<std::string, std::vector<uint8_t>> states;
  const std::vector<std::pair<std::string, double>> values = {{"m1", 0.25}, {"m2", 0.5}, {"r", 0.75}};
  {
    EffectInstance& reference = Make();
    const std::string center = reference.FindParameter("Center Frequency");
    std::string error;
    ASSERT_EQ(reference.SaveChunk(states["default"], error), 0) << error;
    for (const auto& [name, value] : values) {
      ASSERT_EQ(reference.Automate(center, value), 0);
      ASSERT_EQ(reference.SaveChunk(states[name], error), 0) << error;
    }
    for (const auto& [name, bytes] : states) {
      for (const auto& [other, otherBytes] : states) {
        if (name != other) {
          ASSERT_NE(bytes, otherBytes) << name << " " << other;
        }
      }
    }
    effects.clear();
  }
  const std::string refused = "refused";
  const struct {
    const char* calls;
    std::string sizeFieldZero;  // what the last GetChunk hands over
    std::string roomStated;
  } cases[] = {
      {"", refused, "default"},      // no size asked: the state in effect
      {"s", "default", "default"},   // the save's own GetChunk
      {"sm", "default", "default"},  // ... while a value moves
      {"smm", "default", "default"},
      {"sg", "default", "default"},  // taken again, nothing moved
      {"sgm", refused, "m1"},        // taken, then a value moved: not the old state
      {"sgmm", refused, "m2"},
      {"sgmg", refused, "m1"},       // the failed take changes nothing
      {"sr", refused, "r"},          // a restore ends the image's life
      {"smr", refused, "r"},
      {"sgr", refused, "r"},
      {"srs", "r", "r"},  // the size asked after the restore
  };
  for (const auto& c : cases) {
    for (const bool stated : {false, true}) {
      SCOPED_TRACE(std::string("calls \"") + c.calls + "\", " + (stated ? "room stated" : "size field 0"));
      EffectInstance& effect = Make();
      const uint32_t id = effect.ChunkId();
      const std::string center = effect.FindParameter("Center Frequency");
      size_t moves = 0;
      uint32_t size = 0;
      for (const char* call = c.calls; *call; ++call) {
        if (*call == 's') {
          ASSERT_EQ(effect.Face().GetChunkSize(id, &size), 0);
        } else if (*call == 'g') {
          HostRecord record(size + 4096, 0);
          effect.Face().GetChunk(id, record.Header());
        } else if (*call == 'm') {
          ASSERT_EQ(effect.Automate(center, values[moves++].second), 0);
        } else if (*call == 'r') {
          ASSERT_EQ(effect.LoadChunk(states["r"]), 0);
        }
      }
      const std::string& expected = stated ? c.roomStated : c.sizeFieldZero;
      const size_t room = states["default"].size() + 4096;
      HostRecord record(room, stated ? static_cast<int32_t>(room) : 0);
      const int32_t result = effect.Face().GetChunk(id, record.Header());
      EXPECT_TRUE(record.GuardIntact());
      if (expected == refused) {
        EXPECT_EQ(result, kIncorrectChunkSize);
        EXPECT_EQ(record.Header()->size, 0);
        EXPECT_TRUE(record.DataUntouched());
      } else {
        EXPECT_EQ(result, 0);
        EXPECT_EQ(record.Data(), states[expected]) << "expected the state " << expected;
      }
      effects.clear();
    }
  }
}

// GetChunk never writes more than the host's record holds: a size field the host set is the
// room of its record; a record too small for the image, or with a negative size field, gets
// nothing and a failure code.
TEST_F(AaxEffectTest, GetChunkWritesOnlyIntoTheRoomTheHostGives) {
  EffectInstance& effect = Make();
  const uint32_t id = effect.ChunkId();
  uint32_t size = 0;
  ASSERT_EQ(effect.Face().GetChunkSize(id, &size), 0);
  ASSERT_GT(size, 100u);
  const int32_t image = static_cast<int32_t>(size);
  const struct {
    const char* what;
    size_t room;
    int32_t sizeField;
    bool written;
  } cases[] = {
      {"field left at 0", size, 0, true},
      {"field the image's size", size, image, true},
      {"field larger than the image", size + 100, image + 100, true},
      {"field one byte short", size - 1, image - 1, false},
      {"field 10", 10, 10, false},
      {"field 1", 1, 1, false},
      {"field -1", size, -1, false},
      {"field the most negative", size, INT32_MIN, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    HostRecord record(c.room, c.sizeField);
    const int32_t result = effect.Face().GetChunk(id, record.Header());
    EXPECT_TRUE(record.GuardIntact());
    if (c.written) {
      EXPECT_EQ(result, 0);
      EXPECT_EQ(record.Header()->size, image);
    } else {
      EXPECT_EQ(result, kIncorrectChunkSize);
      EXPECT_EQ(record.Header()->size, c.sizeField);
      EXPECT_TRUE(record.DataUntouched());
    }
  }
  HostRecord other(size, 0);
  uint32_t otherSize = 5;
  EXPECT_EQ(effect.Face().GetChunkSize(0x656C636B, &otherSize), kInvalidChunkId);  // 'elck'
  EXPECT_EQ(otherSize, 0u);
  EXPECT_EQ(effect.Face().GetChunk(0x656C636B, other.Header()), kInvalidChunkId);
  EXPECT_EQ(effect.Face().SetChunk(0x656C636B, other.Header()), kInvalidChunkId);
  EXPECT_TRUE(other.DataUntouched());
}

// A host that asks the size, allocates, asks again after the state grew (an autosave) and
// then hands over the first record with its size field set: nothing is written into it;
// the record sized for the second answer takes the second image.
TEST_F(AaxEffectTest, ARecordSizedForAnEarlierAnswerIsNotOverrun) {
  EffectInstance& effect = Make();
  const uint32_t id = effect.ChunkId();
  uint32_t first = 0;
  ASSERT_EQ(effect.Face().GetChunkSize(id, &first), 0);
  HostRecord early(first, static_cast<int32_t>(first));
  Set(effect, "Center Frequency", "12345");
  uint32_t second = 0;
  ASSERT_EQ(effect.Face().GetChunkSize(id, &second), 0);
  ASSERT_GT(second, first);
  EXPECT_EQ(effect.Face().GetChunk(id, early.Header()), kIncorrectChunkSize);
  EXPECT_TRUE(early.DataUntouched());
  HostRecord late(second, 0);
  ASSERT_EQ(effect.Face().GetChunk(id, late.Header()), 0);
  EXPECT_EQ(static_cast<uint32_t>(late.Header()->size), second);
  EXPECT_TRUE(late.GuardIntact());
  EffectInstance& other = Make();
  ASSERT_EQ(other.LoadChunk(late.Data()), 0);
  const std::string center = other.FindParameter("Center Frequency");
  EXPECT_EQ(other.ValueText(center, Value(other, center)), "12345.00Hz");
}

TEST_F(AaxEffectTest, ForeignAndCorruptChunksAreRefusedWithNothingChanged) {
  EffectInstance& effect = Make();
  Set(effect, "Slope", "70");
  std::vector<uint8_t> saved;
  std::string error;
  ASSERT_EQ(effect.SaveChunk(saved, error), 0) << error;
  auto cut = [&](size_t size) { return std::vector<uint8_t>(saved.begin(), saved.begin() + static_cast<long>(size)); };
  auto withInt32 = [&](size_t offset, int32_t delta) {
    std::vector<uint8_t> bytes = saved;
    int32_t value = 0;
    std::memcpy(&value, bytes.data() + offset, 4);
    value += delta;
    std::memcpy(bytes.data() + offset, &value, 4);
    return bytes;
  };
  std::vector<uint8_t> padded = saved;
  padded.push_back(0);
  const std::string text = state_texts::TextOf(saved);
  ASSERT_FALSE(text.empty());
  auto around = [](const std::string& document) { return refused_records::BlockAround(document); };
  // A whole block just past the chunk limit (a block's size is even).
  std::vector<uint8_t> pastTheLimit = saved;
  pastTheLimit.resize(kMaxChunkSize + 2, 0);
  state_test::SetInt32At(pastTheLimit, 4, static_cast<int32_t>(kMaxChunkSize + 2 - 8));
  const struct {
    const char* what;
    std::vector<uint8_t> data;
  } cases[] = {
      // The costliest texts each bound of the reader refuses, and a record past the limit.
      {"comments past the markup count", around(state_texts::FilledWith(text, "<!---->", state_texts::kMaxText))},
      {"declarations past the markup count", around(state_texts::FilledWith(text, "<?x?>", state_texts::kMaxText))},
      {"long attribute names past the text limit",
       around(state_texts::WithMarkupBeforePreset(text, state_texts::LongAttributeNames(1000, 300)))},
      {"a text past its limit", around(state_texts::PaddedTo(text, state_texts::kMaxText + 1))},
      {"a record past the chunk limit", pastTheLimit},
      {"empty", {}},
      {"three bytes", {1, 2, 3}},
      {"cut to the first tag and size", cut(8)},
      {"cut to 12 bytes", cut(12)},
      {"cut to 16 bytes", cut(16)},
      {"cut to the header", cut(28)},
      {"cut before the text", cut(32)},
      {"cut to 40 bytes", cut(40)},
      {"cut in half", cut(saved.size() / 2)},
      {"one byte short", cut(saved.size() - 1)},
      {"one byte more", padded},
      {"stated size two more", withInt32(4, 2)},
      {"stated size two less", withInt32(4, -2)},
      {"a block of another version", withInt32(8, 1)},
      {"every byte 0xFF", std::vector<uint8_t>(saved.size(), 0xFF)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const size_t mark = Mark();
    EXPECT_NE(effect.LoadChunk(c.data), 0);
    EXPECT_EQ(Calls("A.5(", mark), 0);  // no value sent to the host
    std::vector<uint8_t> now;
    ASSERT_EQ(effect.SaveChunk(now, error), 0) << error;
    EXPECT_EQ(now, saved);
  }
  ASSERT_EQ(effect.LoadChunk(saved), 0);  // the uncut chunk is taken
  std::vector<uint8_t> record(sizeof(aaxhost::ChunkHeader) + 8, 0);
  auto* header = reinterpret_cast<aaxhost::ChunkHeader*>(record.data());
  header->size = -8;
  EXPECT_EQ(effect.Face().SetChunk(effect.ChunkId(), header), kIncorrectChunkSize);

  bool equal = false;
  EXPECT_EQ(effect.CompareChunk(saved, equal, 0x656C636B), 0);
  EXPECT_TRUE(equal);  // another chunk: nothing to compare
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    equal = true;
    EXPECT_EQ(effect.CompareChunk(c.data, equal), 0);
    EXPECT_FALSE(equal);  // a state the effect would not restore
  }
  EXPECT_EQ(effect.CompareChunk(saved, equal), 0);
  EXPECT_TRUE(equal);
}

// CompareChunk reads the chunk as a restore would and answers "equal" exactly when
// restoring it would change nothing: the chunk just saved and the chunk just restored
// are equal; a chunk written by another version with the same values is equal, one whose
// value the restore would clamp to the value in effect is equal, one with another value or
// another preset name is not.
TEST_F(AaxEffectTest, CompareChunkAnswersWhetherARestoreWouldChangeAnything) {
  EffectInstance& effect = Make();
  Set(effect, "Slope", "100");
  std::vector<uint8_t> saved;
  std::string error;
  ASSERT_EQ(effect.SaveChunk(saved, error), 0) << error;
  const std::string text(saved.begin(), saved.end());
  // The same bytes with one text of the document replaced by another of the same length.
  auto replaced = [&](const std::string& from, const std::string& to) {
    EXPECT_EQ(from.size(), to.size());
    const size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    std::string edited = text;
    if (at != std::string::npos) edited.replace(at, from.size(), to);
    return std::vector<uint8_t>(edited.begin(), edited.end());
  };
  const std::string slope = "name=\"Slope\" val=\"100.000000\"";
  const size_t versionAt = text.find("<PluginVersion>");
  const std::string version = text.substr(versionAt, text.find("</PluginVersion>") - versionAt);
  const struct {
    const char* what;
    std::vector<uint8_t> chunk;
    bool equal;
  } cases[] = {
      {"the chunk just saved", saved, true},
      {"another version's", replaced(version, "<PluginVersion>" + std::string(version.size() - 15, '9')),
       true},
      {"a value the restore clamps to the one in effect",
       replaced(slope, "name=\"Slope\" val=\"900.000000\""), true},
      {"another value", replaced(slope, "name=\"Slope\" val=\"070.000000\""), false},
      {"another preset name", replaced("<Preset name=\"Init\"", "<Preset name=\"Tini\""), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    bool equal = !c.equal;
    EXPECT_EQ(effect.CompareChunk(c.chunk, equal), 0);
    EXPECT_EQ(equal, c.equal);
  }
  // Moved away, the saved chunk differs; restored, it is equal again, and the chunk of the
  // state before the restore differs.
  std::vector<uint8_t> moved;
  Set(effect, "Slope", "25");
  ASSERT_EQ(effect.SaveChunk(moved, error), 0) << error;
  bool equal = true;
  EXPECT_EQ(effect.CompareChunk(saved, equal), 0);
  EXPECT_FALSE(equal);
  ASSERT_EQ(effect.LoadChunk(saved), 0);
  EXPECT_EQ(effect.CompareChunk(saved, equal), 0);
  EXPECT_TRUE(equal);
  EXPECT_EQ(effect.CompareChunk(moved, equal), 0);
  EXPECT_FALSE(equal);
  // Comparing changes nothing: the state saved afterwards is the one restored.
  std::vector<uint8_t> after;
  ASSERT_EQ(effect.SaveChunk(after, error), 0) << error;
  EXPECT_EQ(after, saved);
}

// The AAX host tool saves the effect's state and refuses to load it cut, or a record that
// holds no state of the effect: "SetChunk" answers the failure, the tool says so and exits
// with 2, and the effect keeps its values; the whole state loads back equal.
TEST_F(AaxEffectTest, TheHostToolRefusesACutState) {
  const std::string folder = dataHome.Path();
  const std::string tool = std::string("'") + aax_test::kToolPath + "' ";
  const std::string bundle = std::string(" --bundle '") + aax_test::kBundlePath + "'";
  const std::string saved = folder + "/state.bin";
  int status = -1;
  std::string output = aax_test::RunCommand(tool + "save '" + saved + "' --set Slope=70" + bundle + " 2>&1", status);
  ASSERT_EQ(status, 0) << output;
  std::ifstream file(saved, std::ios::binary);
  const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  ASSERT_GT(bytes.size(), 100u);
  output = aax_test::RunCommand(tool + "load '" + saved + "'" + bundle + " 2>&1", status);
  EXPECT_EQ(status, 0) << output;
  EXPECT_NE(output.find("SetChunk: 0,"), std::string::npos) << output;
  EXPECT_NE(output.find("CompareChunk: equal"), std::string::npos) << output;  // its own state
  EXPECT_NE(output.find("saved again: identical"), std::string::npos) << output;
  std::vector<refused_records::Record> records = refused_records::Records(bytes, {});
  for (const size_t size : {size_t{12}, size_t{16}, size_t{40}, bytes.size() / 2}) {
    records.push_back({"cut to " + std::to_string(size) + " bytes",
                       std::vector<uint8_t>(bytes.begin(), bytes.begin() + static_cast<long>(size))});
  }
  for (const refused_records::Record& record : records) {
    SCOPED_TRACE(record.what);
    const std::string refused = folder + "/refused.bin";
    std::ofstream(refused, std::ios::binary)
        .write(reinterpret_cast<const char*>(record.bytes.data()), static_cast<long>(record.bytes.size()));
    output = aax_test::RunCommand(tool + "load '" + refused + "'" + bundle + " 2>&1", status);
    EXPECT_EQ(status, 1) << output;
    EXPECT_NE(output.find("SetChunk: -20026, 0 value requests applied"), std::string::npos) << output;
    EXPECT_NE(output.find("the effect refused the state " + refused + ": -20026"), std::string::npos) << output;
  }
}

// Renders frames of noise in blocks of the given lengths (cycled); returns input and output.
struct Rendered {
  Channels input;
  Channels output;
};
Rendered RenderNoise(EffectInstance& effect, size_t frames, std::vector<int> blocks = {kBlock}) {
  Rendered rendered{Noise(effect.Channels(), frames, 7), {}};
  rendered.output.assign(rendered.input.size(), std::vector<float>(frames, 9.0f));
  std::vector<float*> in(rendered.input.size());
  std::vector<float*> out(rendered.input.size());
  size_t k = 0;
  for (size_t start = 0; start < frames; ++k) {
    const int n = static_cast<int>(std::min<size_t>(static_cast<size_t>(blocks[k % blocks.size()]), frames - start));
    for (size_t c = 0; c < in.size(); ++c) {
      in[c] = rendered.input[c].data() + start;
      out[c] = rendered.output[c].data() + start;
    }
    effect.RenderBlock(in.data(), out.data(), n);
    start += static_cast<size_t>(n);
  }
  return rendered;
}

// Renders frames [from, from + count) of the input in blocks; the output of those frames.
Channels RenderPart(EffectInstance& effect, const Channels& input, size_t from, size_t count) {
  Channels output(input.size(), std::vector<float>(count, 9.0f));
  std::vector<const float*> in(input.size());
  std::vector<float*> out(input.size());
  for (size_t done = 0; done < count;) {
    const size_t n = std::min<size_t>(kBlock, count - done);
    for (size_t c = 0; c < input.size(); ++c) {
      in[c] = input[c].data() + from + done;
      out[c] = output[c].data() + done;
    }
    effect.RenderBlock(const_cast<float* const*>(in.data()), out.data(), static_cast<int32_t>(n));
    done += n;
  }
  return output;
}

// Records a restore refuses, each loaded into an instance that is playing: refused with the
// failure code, no value sent to the host, and its values, its saved state and the sound
// after it bit for bit those of an instance that never saw the record. Some hold a whole
// state of another Filter Mode and Quality; the block records hold no state at all (they
// once loaded with success).
TEST_F(AaxEffectTest, ARefusedRecordLeavesTheSoundAsItWas) {
  std::vector<uint8_t> other;
  {
    EffectInstance& source = Make();
    Set(source, "Filter Mode", "NP");
    Set(source, "Quality", "High");
    Set(source, "Slope", "90");
    std::string error;
    ASSERT_EQ(source.SaveChunk(other, error), 0) << error;
    effects.clear();
  }
  std::vector<refused_records::Record> records = refused_records::Records(other, {});
  std::vector<uint8_t> longer = other;
  longer.push_back(0);
  records.push_back({"its state and a byte more", longer});
  std::vector<uint8_t> stated = other;
  state_test::SetInt32At(stated, 4, state_test::Int32At(stated, 4) + 2);
  records.push_back({"its state, the stated size two more", stated});
  records.push_back({"its state cut by a byte", std::vector<uint8_t>(other.begin(), other.end() - 1)});
  ASSERT_EQ(records.size(), 8u);

  const Channels input = Noise(2, 16384, 11);
  constexpr size_t kFirst = 6000;
  constexpr size_t kSecond = 16384 - kFirst;
  auto prepare = [&] {
    EffectInstance& effect = Make();
    Set(effect, "Slope", "30");
    Set(effect, "Mix", "80");
    RenderPart(effect, input, 0, kFirst);
    return &effect;
  };
  EffectInstance& reference = *prepare();
  std::vector<uint8_t> expectedState;
  std::string error;
  ASSERT_EQ(reference.SaveChunk(expectedState, error), 0) << error;
  const Channels expectedSound = RenderPart(reference, input, kFirst, kSecond);
  for (const refused_records::Record& record : records) {
    SCOPED_TRACE(record.what);
    EffectInstance& effect = *prepare();
    const size_t mark = Mark();
    EXPECT_EQ(effect.LoadChunk(record.bytes), kMalformedChunk);
    EXPECT_EQ(Calls("A.5(", mark), 0);
    std::vector<uint8_t> state;
    ASSERT_EQ(effect.SaveChunk(state, error), 0) << error;
    EXPECT_EQ(state, expectedState);
    EXPECT_EQ(RenderPart(effect, input, kFirst, kSecond), expectedSound);
    EXPECT_EQ(effect.ReportedLatency(), reference.ReportedLatency());
  }
}

// The limit is the record's: a block its stated size takes to exactly the limit is taken.
TEST_F(AaxEffectTest, ARecordOfExactlyTheChunkLimitIsTaken) {
  EffectInstance& source = Make();
  Set(source, "Slope", "70");
  std::vector<uint8_t> good;
  std::string error;
  ASSERT_EQ(source.SaveChunk(good, error), 0) << error;
  std::vector<uint8_t> atTheLimit = good;
  atTheLimit.resize(kMaxChunkSize, 0);
  state_test::SetInt32At(atTheLimit, 4, static_cast<int32_t>(kMaxChunkSize - 8));
  EffectInstance& limit = Make();
  EXPECT_EQ(limit.LoadChunk(atTheLimit), 0);
  std::vector<uint8_t> saved;
  ASSERT_EQ(limit.SaveChunk(saved, error), 0) << error;
  EXPECT_EQ(saved, good);
}

// A chunk whose preset name the parser takes though it is not UTF-8 (unquoted, ending in the
// lead byte of a character; invalid bytes in quotes) loads with the name made valid; the chunk
// saved after it loads into another instance, compares equal there, and saves to the same
// bytes.
TEST_F(AaxEffectTest, AChunkWhoseNameIsNotUtf8LoadsAndItsSaveLoadsBack) {
  EffectInstance& source = Make();
  Set(source, "Slope", "70");
  std::vector<uint8_t> good;
  std::string error;
  ASSERT_EQ(source.SaveChunk(good, error), 0) << error;
  const std::string text = state_texts::TextOf(good);
  for (const char* attributes : {"name=Ab\xC3", "name=\"Ab\xFF\"", "name=\"Ab&#xD800;\""}) {
    SCOPED_TRACE(attributes);
    EffectInstance& first = Make();
    ASSERT_EQ(first.LoadChunk(refused_records::BlockAround(state_texts::WithPresetAttributes(text, attributes))), 0);
    std::vector<uint8_t> saved;
    ASSERT_EQ(first.SaveChunk(saved, error), 0) << error;
    EXPECT_NE(state_texts::TextOf(saved).find("name=\"Ab\xEF\xBF\xBD"), std::string::npos);

    EffectInstance& second = Make();
    ASSERT_EQ(second.LoadChunk(saved), 0);
    bool equal = false;
    EXPECT_EQ(second.CompareChunk(saved, equal), 0);
    EXPECT_TRUE(equal);
    std::vector<uint8_t> again;
    ASSERT_EQ(second.SaveChunk(again, error), 0) << error;
    EXPECT_EQ(again, saved);
  }
}

// Every state the effect saves loads back into a fresh instance with success and saves again
// as it was: the default state, each Filter Mode at each Quality, each Channel Mode in a mono
// and a stereo instance.
TEST_F(AaxEffectTest, EveryStateSavedLoadsBack) {
  struct Case {
    std::vector<std::pair<const char*, const char*>> sets;
    int channels;
  };
  std::vector<Case> cases = {{{}, 2}, {{}, 1}};
  for (const char* mode : {"LP", "NP", "ZD"}) {
    for (const char* quality : {"Low", "Eco", "Medium", "High", "Max"}) {
      cases.push_back({{{"Filter Mode", mode}, {"Quality", quality}, {"Slope", "70"}}, 2});
    }
  }
  for (const char* channelMode : {"Stereo", "Left", "Right", "Mid", "Side"}) {
    for (const int channels : {1, 2}) cases.push_back({{{"Channel Mode", channelMode}, {"Gain", "-3"}}, channels});
  }
  for (const Case& c : cases) {
    std::string what = std::to_string(c.channels) + " channel(s):";
    for (const auto& [name, text] : c.sets) what += std::string(" ") + name + "=" + text;
    SCOPED_TRACE(what);
    EffectInstance& saving = Make(c.channels);
    for (const auto& [name, text] : c.sets) Set(saving, name, text);
    std::vector<uint8_t> saved;
    std::string error;
    ASSERT_EQ(saving.SaveChunk(saved, error), 0) << error;
    EffectInstance& loading = Make(c.channels);
    ASSERT_EQ(loading.LoadChunk(saved), 0);
    bool equal = false;
    EXPECT_EQ(loading.CompareChunk(saved, equal), 0);
    EXPECT_TRUE(equal);
    std::vector<uint8_t> again;
    ASSERT_EQ(loading.SaveChunk(again, error), 0) << error;
    EXPECT_EQ(again, saved);
    effects.clear();
  }
}

// Bypassed, the input comes out delayed by the reported latency, sample for sample, and
// the transport is not read.
TEST_F(AaxEffectTest, BypassIsTheInputDelayedByTheLatency) {
  for (int channels : {1, 2}) {
    EffectInstance& effect = Make(channels);
    RenderNoise(effect, 4 * kBlock);  // the latency is reported while processing
    const int latency = effect.ReportedLatency();
    ASSERT_EQ(effect.Automate("MasterBypassID", 1.0), 0);
    effect.Transport().reads.clear();
    const Rendered rendered = RenderNoise(effect, 8 * kBlock);
    EXPECT_TRUE(effect.Transport().reads.empty());
    for (int c = 0; c < channels; ++c) {
      for (size_t i = 0; i < rendered.input[0].size(); ++i) {
        const float expected = i < static_cast<size_t>(latency) ? 0.0f : rendered.input[c][i - latency];
        ASSERT_EQ(rendered.output[c][i], expected) << "channels " << channels << " frame " << i;
      }
    }
  }
}

// The render follows the bypass parameter: an effect uninitialised while bypassed and
// initialised again has a new bypass parameter that reads off, and it processes again.
TEST_F(AaxEffectTest, ANewInitializationStartsUnbypassed) {
  EffectInstance& effect = Make();
  ASSERT_EQ(effect.Automate("MasterBypassID", 1.0), 0);
  effect.Transport().reads.clear();
  RenderNoise(effect, kBlock);
  EXPECT_TRUE(effect.Transport().reads.empty());  // bypassed: the effect's block did not run
  ASSERT_EQ(effect.Uninitialize(), 0);
  ASSERT_EQ(effect.Initialize(), 0);
  EXPECT_DOUBLE_EQ(Value(effect, "MasterBypassID"), 0.0);
  RenderNoise(effect, kBlock);
  EXPECT_FALSE(effect.Transport().reads.empty());
  ASSERT_EQ(effect.Automate("MasterBypassID", 1.0), 0);
  effect.Transport().reads.clear();
  RenderNoise(effect, kBlock);
  EXPECT_TRUE(effect.Transport().reads.empty());
  ASSERT_EQ(effect.Face().ApplyHostParameterValueRelative("MasterBypassID", -1.0), 0);
  RenderNoise(effect, kBlock);
  EXPECT_FALSE(effect.Transport().reads.empty());
}

// The latency the host is told is the delay of the output, in every mode and quality.
TEST_F(AaxEffectTest, TheReportedLatencyIsTheMeasuredDelay) {
  struct Case {
    const char* mode;
    const char* quality;
  };
  const Case cases[] = {{"LP", "Low"}, {"LP", "Medium"}, {"LP", "High"}, {"LP", "Max"},
                        {"NP", "Low"}, {"NP", "Max"},    {"ZD", "Low"}};
  for (const Case& c : cases) {
    EffectInstance& effect = Make();
    Set(effect, "Filter Mode", c.mode);
    Set(effect, "Quality", c.quality);
    Set(effect, "Slope", "50");
    const Rendered rendered = RenderNoise(effect, 48000);
    const int latency = effect.ReportedLatency();
    const int measured = MeasuredDelay(rendered.input[0], rendered.output[0], 20000);
    EXPECT_EQ(measured, latency) << c.mode << " " << c.quality;
    effects.clear();
  }
}

// A saved default preset is what a new instance shows and what it plays: its values, a list
// among them, and the latency of its filter mode, the measured delay.
TEST_F(AaxEffectTest, ASavedDefaultIsWhatTheHostShowsAndHears) {
  const std::string folder = dataHome.SettingsFolder("AAX");
  std::filesystem::create_directories(folder);
  ASSERT_TRUE(state_test::WriteFile(
      folder + state_test::kSep + "default.tps",
      "<?xml version=\"1.0\" ?>\n<PresetXMLTree version=\"1\">\n"
      "<PluginVendor>Drovenic</PluginVendor><PluginName>OmbrelV2nogpu</PluginName>"
      "<PluginVersion>2.3.9</PluginVersion><Preset name=\"default\"><Parameter>"
      "<Param name=\"Slope\" val=\"50\" /><Param name=\"Filter Mode\" val=\"1\" />"
      "<Param name=\"Channel Mode\" val=\"3\" /></Parameter></Preset></PresetXMLTree>\n"));
  EffectInstance& effect = Make();
  struct Shown {
    const char* name;
    const char* text;
  };
  for (const Shown& shown : {Shown{"Filter Mode", "NP"}, Shown{"Channel Mode", "Mid"}}) {
    const std::string id = effect.FindParameter(shown.name);
    ASSERT_FALSE(id.empty()) << shown.name;
    HostString text;
    ASSERT_EQ(effect.Face().ParameterValueToText(id.c_str(), Value(effect, id), &text, 32), 0);
    EXPECT_EQ(text.Text(), shown.text) << shown.name;
  }
  const Rendered rendered = RenderNoise(effect, 48000);
  EXPECT_EQ(effect.ReportedLatency(), 256);
  EXPECT_EQ(MeasuredDelay(rendered.input[0], rendered.output[0], 20000), 256);
}

// The host hears a new latency with no lock of the plug-in held: a host whose report waits
// for one of its own threads calling into the plug-in (automation, as a host that takes its
// own lock in the report and holds it around its calls does) is not stuck. Both the latency
// a block sets and the one a reset sets are reported so. The wait is a hang limit only.
TEST_F(AaxEffectTest, TheLatencyIsReportedWithNoLockABlockTakes) {
  EffectInstance& effect = Make();
  const std::string slope = effect.FindParameter("Slope");
  ASSERT_FALSE(slope.empty());
  struct HostCall {
    std::mutex mutex;
    std::condition_variable changed;
    bool done = false;
    std::thread thread;
  };
  // Joined only once the report has returned: a thread still waiting then finds the lock free.
  std::vector<std::unique_ptr<HostCall>> calls;
  int stuck = 0;
  effect.Instance().controller1->onReportLatency = [&](int32_t) {
    calls.push_back(std::make_unique<HostCall>());
    HostCall& call = *calls.back();
    const double value = calls.size() % 2 ? 0.25 : 0.75;
    call.thread = std::thread([&effect, &slope, &call, value] {
      effect.Automate(slope, value);
      std::lock_guard<std::mutex> lock(call.mutex);
      call.done = true;
      call.changed.notify_all();
    });
    std::unique_lock<std::mutex> lock(call.mutex);
    if (!call.changed.wait_for(lock, std::chrono::seconds(60), [&] { return call.done; })) ++stuck;
  };
  Set(effect, "Filter Mode", "NP");
  RenderNoise(effect, 4 * kBlock);
  EXPECT_EQ(effect.ReportedLatency(), 256);
  Set(effect, "Filter Mode", "LP");
  RenderNoise(effect, 2 * kBlock, {2 * kBlock});  // a longer block: a reset before it
  EXPECT_EQ(effect.ReportedLatency(), 384);
  effect.Instance().controller1->onReportLatency = nullptr;
  for (const std::unique_ptr<HostCall>& call : calls) call->thread.join();
  EXPECT_GE(calls.size(), 2u);
  EXPECT_EQ(stuck, 0) << "a latency report waited for a lock the plug-in held";
}

// A longer block than ever before resets the effect before it is processed; shorter and
// uneven blocks after it render as steady blocks do.
TEST_F(AaxEffectTest, BlockLengthChangesKeepTheRenderRunning) {
  EffectInstance& effect = Make();
  const Rendered steady = RenderNoise(effect, 16 * kBlock);
  EffectInstance& changing = Make();
  const Rendered changed = RenderNoise(changing, 16 * kBlock, {1024, 512, 256, 1024, 100});
  EXPECT_EQ(changing.ReportedLatency(), effect.ReportedLatency());
  double difference = 0.0;
  for (size_t i = 0; i < steady.output[0].size(); ++i) {
    difference = std::max(difference, std::fabs(double(steady.output[0][i]) - changed.output[0][i]));
  }
  EXPECT_LT(difference, 1e-4);
}

// A context without private data is skipped; a block of no frames renders nothing; a
// missing transport node still renders.
TEST_F(AaxEffectTest, ContextsWithMissingFieldsAreHandled) {
  EffectInstance& effect = Make();
  std::vector<float> in(kBlock, 0.25f);
  std::vector<float> out(kBlock, 9.0f);
  float* inputs[2] = {in.data(), in.data()};
  float* outputs[2] = {out.data(), out.data()};
  void* privateData = effect.Context()[aaxhost::kFieldPrivateData];
  effect.SetContextField(aaxhost::kFieldPrivateData, nullptr);
  effect.RenderBlock(inputs, outputs, kBlock);
  EXPECT_EQ(out, std::vector<float>(kBlock, 9.0f));
  effect.SetContextField(aaxhost::kFieldPrivateData, privateData);
  effect.RenderBlock(inputs, outputs, 0);
  effect.RenderBlock(inputs, outputs, -5);
  EXPECT_EQ(out, std::vector<float>(kBlock, 9.0f));
  effect.SetContextField(aaxhost::kFieldTransport, nullptr);
  effect.RenderBlock(inputs, outputs, kBlock);
  EXPECT_NE(out, std::vector<float>(kBlock, 9.0f));
}

TEST_F(AaxEffectTest, TheTransportIsReadInTheHostsOrder) {
  EffectInstance& effect = Make();
  effect.Transport().ticks = 1920000;
  RenderNoise(effect, kBlock);
  EXPECT_EQ(effect.Transport().reads,
            (std::vector<std::string>{"ReadTempo", "ReadIsPlaying", "ReadMeter", "ReadTickPosition",
                                      "ReadSamplePosition", "ReadLoop"}));
  EXPECT_EQ(effect.TransportNode().transportRequests, 1);
}

// Uninitialize then release leaves no live object and balanced host references; the host
// renders nothing after Uninitialize.
TEST_F(AaxEffectTest, TeardownLeavesNothingBehind) {
  EffectInstance& effect = Make();
  RenderNoise(effect, 2 * kBlock);
  EXPECT_EQ(Entries().canUnloadNow(nullptr), 1);
  const size_t mark = Mark();
  EXPECT_EQ(effect.Uninitialize(), 0);
  EXPECT_EQ(Calls("A.4(", mark), 16);
  const int renders = effect.RenderCount();
  RenderNoise(effect, kBlock);
  EXPECT_EQ(effect.RenderCount(), renders);
  effects.clear();
  EXPECT_EQ(Entries().canUnloadNow(nullptr), 0);
  ExpectBalancedAfterShutdown();
}

// A host that releases the effect without Uninitialize leaks nothing.
TEST_F(AaxEffectTest, ReleaseWithoutUninitializeFreesTheProxies) {
  EffectInstance& effect = Make();
  effect.Release();
  EXPECT_EQ(Entries().canUnloadNow(nullptr), 0);
  effects.clear();
  ExpectBalancedAfterShutdown();
}

// A host object without the component factory: Initialize answers the refusal.
TEST_F(AaxEffectTest, InitializeReportsAHostThatRefusesTheFactory) {
  host.World().script.Add("H.0(IID_Factory)=-20004");
  effects.push_back(std::make_unique<EffectInstance>(host, 2));
  std::string error;
  ASSERT_TRUE(effects.back()->Create(error)) << error;
  EXPECT_NE(effects.back()->Initialize(), 0);
}

TEST_F(AaxEffectTest, PrivateFieldsAreFilledWithinTheGivenSize) {
  EffectInstance& effect = Make();
  uint8_t field[16];
  std::memset(field, 0x77, sizeof field);
  EXPECT_NE(effect.Face().FillPrivateField(23, field, 4), 0);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(field[i], 0) << i;
  for (int i = 4; i < 16; ++i) EXPECT_EQ(field[i], 0x77) << i;
  std::memset(field, 0x77, sizeof field);
  EXPECT_EQ(effect.Face().FillPrivateField(5, field, 4), 0);
  for (int i = 4; i < 16; ++i) EXPECT_EQ(field[i], 0x77) << i;
}

}  // namespace
