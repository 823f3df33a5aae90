// Construction from the configuration, host identification, the editor's parameter
// edits, the editor-to-processor queues, state comparison and the default hooks.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "api_base_recording_plugin.h"

namespace plugfw_test {
namespace {

using plugfw::IParam;
using plugfw::PluginConfig;

// Passes an API kind other than the constructor's default, so the check of GetApiKind fails if the
// argument is dropped on the way to the base.
TEST(ApiBaseConstructionTest, TakesIdentityLimitsAndFlagsFromTheConfig) {
  const PluginConfig config = RecordingConfig(3, 2);
  RecordingPlugin plugin(config, plugfw::kApiAAX);
  EXPECT_EQ(plugin.NParams(), 3);
  EXPECT_EQ(plugin.NPresets(), 2);
  EXPECT_STREQ(plugin.GetPluginName(), "Recorder");
  EXPECT_STREQ(plugin.GetProductName(), "Recorder Product");
  EXPECT_STREQ(plugin.GetMakerName(), "Maker");
  EXPECT_EQ(plugin.GetUniqueId(), 0x51783732);
  EXPECT_EQ(plugin.GetMakerId(), plugfw::FourCharCode("QxDn"));
  EXPECT_EQ(plugin.GetPluginVersion(false), 0x00020309);
  EXPECT_EQ(plugin.GetApiKind(), plugfw::kApiAAX);
  EXPECT_STREQ(plugin.GetBundleId(), "com.example.recorder");
  EXPECT_TRUE(plugin.DoesChunks());
  EXPECT_TRUE(plugin.HasUI());
  EXPECT_FALSE(plugin.HostMayResize());
  EXPECT_EQ(plugin.GetEditorWidth(), 420);
  EXPECT_EQ(plugin.GetEditorHeight(), 400);
  EXPECT_EQ(plugin.GetMinWidth(), 210);
  EXPECT_EQ(plugin.GetMaxWidth(), 840);
  EXPECT_EQ(plugin.GetMinHeight(), 200);
  EXPECT_EQ(plugin.GetMaxHeight(), 800);
  // These are the values in force until SetHost is called.
  EXPECT_STREQ(plugin.GetHostName(), "Unknown");
  EXPECT_EQ(plugin.GetHostId(), plugfw::kHostNotIdentified);
  EXPECT_EQ(plugin.GetHostVersion(false), 0);
  EXPECT_EQ(plugin.GetCurrentPresetIdx(), 0);
  EXPECT_EQ(plugin.GetHostViewInterface(), nullptr);
}

struct LimitCase {
  int minWidth, maxWidth, minHeight, maxHeight;
};

// Each pair is ordered on its own: a width pair of 840 and 210 becomes 210 and 840 while the
// heights stay as given. The third case swaps both pairs, and the last shows that equal limits are
// accepted.
TEST(ApiBaseConstructionTest, SizeLimitsArePutInOrder) {
  const LimitCase cases[] = {{840, 210, 200, 800}, {210, 840, 800, 200}, {840, 210, 800, 200},
                             {300, 300, 100, 100}};
  for (const LimitCase& c : cases) {
    PluginConfig config = RecordingConfig(0, 0);
    config.minWidth = c.minWidth;
    config.maxWidth = c.maxWidth;
    config.minHeight = c.minHeight;
    config.maxHeight = c.maxHeight;
    RecordingPlugin plugin(config);
    EXPECT_EQ(plugin.GetMinWidth(), std::min(c.minWidth, c.maxWidth));
    EXPECT_EQ(plugin.GetMaxWidth(), std::max(c.minWidth, c.maxWidth));
    EXPECT_EQ(plugin.GetMinHeight(), std::min(c.minHeight, c.maxHeight));
    EXPECT_EQ(plugin.GetMaxHeight(), std::max(c.minHeight, c.maxHeight));
  }
}

// The 300-byte name is longer than the limit, so exactly its first 128 bytes must come back. The
// bundle identifier is the exception and has no such cut.
TEST(ApiBaseConstructionTest, NamesAreCutTo128BytesAndNullNamesAreEmpty) {
  const std::string longName(300, 'q');
  PluginConfig config = RecordingConfig(0, 0);
  config.pluginName = longName.c_str();
  config.productName = nullptr;
  config.makerName = longName.c_str();
  config.bundleId = longName.c_str();
  RecordingPlugin plugin(config);
  EXPECT_EQ(std::string(plugin.GetPluginName()), std::string(128, 'q'));
  EXPECT_STREQ(plugin.GetProductName(), "");
  EXPECT_EQ(std::string(plugin.GetMakerName()), std::string(128, 'q'));
  EXPECT_EQ(std::string(plugin.GetBundleId()), longName);  // kept whole
}

// The stored name is listed apart from the given one because a null name leaves the earlier text
// in place.
struct HostCase {
  const char* name;
  int version;
  plugfw::HostId id;
  const char* storedName;
};

TEST(SetHostTest, IdentifiesTheHostAndStoresNameAndVersion) {
  // The spelling matters: "ProTools" is identified as 2, while "Pro Tools" with a space gets 0.
  // Name and version are stored even when the result is 0, and an empty name replaces the old one,
  // unlike a null name.
  const HostCase cases[] = {
      {"ProTools", 0, 2, "ProTools"},
      {"REAPER", 0x00060000, 1, "REAPER"},
      {"Pro Tools", 5, 0, "Pro Tools"},
      {"PreSonus Studio One", 0x00050200, 26, "PreSonus Studio One"},
      {"", 0, 0, ""},
      {nullptr, 3, 0, "Unknown"},  // the stored name stays
  };
  for (const HostCase& c : cases) {
    // A new plug-in for each case, so that "Unknown" in the null case is the constructor's name
    // and not left over from the case before.
    RecordingPlugin plugin(RecordingConfig(0, 0));
    plugin.SetHost(c.name, c.version);
    EXPECT_EQ(plugin.GetHostId(), c.id) << (c.name ? c.name : "(null)");
    EXPECT_EQ(plugin.GetHostVersion(false), c.version);
    EXPECT_STREQ(plugin.GetHostName(), c.storedName);
    // Both hooks run once, in this order, for every case, including the unidentified and null
    // names.
    EXPECT_EQ(plugin.events, (std::vector<std::string>{"host-setup", "host-identified"}));
  }
}

// Records the parameter's value and previous value at each hook, to show the order of
// the steps of an edit from the editor.
class EditOrderPlugin : public RecordingPlugin {
 public:
  using RecordingPlugin::OnParamChange;

  // Only parameter 1 gets a range, so the tests edit that one. Over -12..12, a normalized 0.25 is
  // -12 + 0.25 * 24 = -6.
  EditOrderPlugin() : RecordingPlugin(RecordingConfig(2, 1)) {
    GetParam(1)->InitDouble("Gain", 0.0, -12.0, 12.0, 0.01);
  }
  void NotifyHostParamValue(int paramIdx, double normalizedValue) override {
    Log("host-value", paramIdx, normalizedValue);
  }
  void OnParamChange(int paramIdx, plugfw::ParamChangeSource source, int offset) override {
    Log("change", paramIdx, source, offset);
  }
  void OnParamChangeInEditor(int paramIdx, plugfw::ParamChangeSource source) override {
    Log("editor", paramIdx, source);
  }

 private:
  // Takes doubles so that indices, sources and normalized values share one format. A hook with no
  // second argument shows 0 there, as the third number in "editor 1 3 0" does.
  void Log(const char* what, int paramIdx, double a, double b = 0) {
    // The parameter is read while the hook is running, which is what exposes the state between two
    // steps. The index must be a valid one, since the pointer is used unchecked.
    const IParam* param = GetParam(paramIdx);
    char text[128];
    std::snprintf(text, sizeof(text), "%s %d %g %g | value %g previous %g", what, paramIdx, a, b,
                  param->Value(), param->PreviousValue());
    events.emplace_back(text);
  }
};

// The previous value tells the two sets apart. The first set moves the value from 0 to -6, so the
// host and the plug-in see previous 0. The second sets -6 over -6, so the editor hook sees
// previous -6. Without notifyPlugin only the "change" line disappears; the second set still
// happens.
TEST(EditorEditTest, SetParamValueFromEditorSetsNotifiesAndSetsAgain) {
  struct Case {
    bool notifyPlugin;
    std::vector<std::string> events;
  };
  const Case cases[] = {
      {true,
       {"host-value 1 0.25 0 | value -6 previous 0", "change 1 3 -1 | value -6 previous 0",
        "editor 1 3 0 | value -6 previous -6"}},
      {false,
       {"host-value 1 0.25 0 | value -6 previous 0", "editor 1 3 0 | value -6 previous -6"}},
  };
  for (const Case& c : cases) {
    EditOrderPlugin plugin;
    plugin.SetParamValueFromEditor(1, 0.25, c.notifyPlugin);
    EXPECT_EQ(plugin.events, c.events) << "notifyPlugin " << c.notifyPlugin;
  }
}

// The host is told of an edit with no lock held: a host's value that the audio thread takes
// meanwhile (here, from inside that call) lands after the edit. It stays, held and in effect,
// and the editor's second set of the parameter does not undo it.
TEST(EditorEditTest, AHostValueTakenWhileTheHostIsToldOfAnEditStays) {
  // Stands in for the audio thread without a second thread: the host's value is taken in the
  // middle of the edit, at a point that is the same on every run.
  class TakingPlugin : public EditOrderPlugin {
   public:
    void NotifyHostParamValue(int paramIdx, double normalizedValue) override {
      EditOrderPlugin::NotifyHostParamValue(paramIdx, normalizedValue);
      // Stops trying once a take has succeeded, so only one host value enters the edit. The test
      // asserts the flag, because otherwise its later checks would say nothing about an overlap.
      if (!taken) taken = TakeHostParamValue(paramIdx, 0.75, 0);
    }
    bool taken = false;
  };
  for (const bool notifyPlugin : {true, false}) {
    SCOPED_TRACE(notifyPlugin ? "the plug-in reacts" : "the plug-in is not told");
    TakingPlugin plugin;
    plugin.SetParamValueFromEditor(1, 0.25, notifyPlugin);
    ASSERT_TRUE(plugin.taken);
    // The host's 0.75 is -12 + 0.75 * 24 = 6. If the edit's second set won, the value would be -6
    // again.
    EXPECT_EQ(plugin.GetParam(1)->Value(), 6.0);
    EXPECT_EQ(plugin.GetParam(1)->ValueInEffect(), 6.0);
  }
}

// With two parameters, 2 is the first index past the end and -1 lies just below the start. An
// empty event list shows that neither the host nor the plug-in nor the editor hears of such an
// edit.
TEST(EditorEditTest, SetParameterValueOutsideTheParametersDoesNothing) {
  EditOrderPlugin plugin;
  plugin.SetParameterValue(2, 0.5, true);
  plugin.SetParameterValue(-1, 0.5, true);
  plugin.SetParamValueFromEditor(7, 0.5, true);
  EXPECT_TRUE(plugin.events.empty());
}

// The value 5 on 0..10 is sent as 0.5 and a true boolean as 1, in index order. The gesture calls
// carry no value, so they add only their own lines.
TEST(EditorEditTest, GesturesAndAllValuesReachTheHostHooks) {
  RecordingPlugin plugin(RecordingConfig(2, 1));
  plugin.GetParam(0)->InitDouble("A", 5.0, 0.0, 10.0, 0.1);
  plugin.GetParam(1)->InitBool("B", true);
  plugin.BeginParamGestureFromEditor(1);
  plugin.EndParamGestureFromEditor(1);
  plugin.NotifyHostAllParamsFromEditor();
  EXPECT_EQ(plugin.events, (std::vector<std::string>{"begin 1", "end 1", "host-value 0,0.5",
                                                     "host-value 1,1"}));
}

// In the first case the host's answer is false and yet the result is true, with no event: the host
// is not asked at all. When it is asked, its answer becomes the result.
TEST(EditorEditTest, ResizeReachesTheHostOnlyWhenThePlatformMustFollow) {
  struct Case {
    bool needsPlatformResize;
    bool hostResult;
    bool result;
    std::vector<std::string> events;
  };
  const Case cases[] = {
      {false, false, true, {}},
      {true, true, true, {"resize 500,400"}},
      {true, false, false, {"resize 500,400"}},
  };
  for (const Case& c : cases) {
    RecordingPlugin plugin(RecordingConfig(0, 0));
    plugin.resizeResult = c.hostResult;
    EXPECT_EQ(plugin.RequestEditorResize(500, 400, c.needsPlatformResize), c.result);
    EXPECT_EQ(plugin.events, c.events);
  }
}

// The second call has a negative control tag and no data, and both must arrive unchanged. Changing
// messageResult between the calls shows that the result comes from the hook.
TEST(EditorEditTest, MessagesFromTheEditorReachOnMessageWithTheirResult) {
  RecordingPlugin plugin(RecordingConfig(0, 0));
  EXPECT_FALSE(plugin.SendMessageFromEditor(3, 7, 4, "abc"));
  plugin.messageResult = true;
  EXPECT_TRUE(plugin.SendMessageFromEditor(5, -1, 0, nullptr));
  EXPECT_EQ(plugin.events, (std::vector<std::string>{"message 3,7,4", "message 5,-1,0"}));
}

// The offset serves as a serial number. Of 40 messages the first 32 stay, with offsets 0 to 31,
// and the last 8 are dropped: a full queue refuses new entries and does not overwrite old ones.
TEST(EditorQueueTest, MidiFromTheEditorIsQueuedUpToItsCapacity) {
  RecordingPlugin plugin(RecordingConfig(0, 0));
  for (int i = 0; i < 40; ++i) {
    plugfw::MidiMessage message;
    message.offset = i;
    message.status = 0x90;
    plugin.SendMidiFromEditor(message);
  }
  auto& queue = plugin.MidiFromEditorQueue();
  EXPECT_EQ(queue.ElementsAvailable(), 32u);
  for (int i = 0; i < 32; ++i) {
    plugfw::MidiMessage message;
    // Asserted, since a failed pop would leave nothing meaningful to compare in this and later
    // rounds.
    ASSERT_TRUE(queue.Pop(message));
    EXPECT_EQ(message.offset, i);
  }
}

// Six messages are sent and four blocks are kept, so this queue also drops the newest when full.
TEST(EditorQueueTest, SysexFromTheEditorIsCopiedIntoBlocks) {
  RecordingPlugin plugin(RecordingConfig(0, 0));
  const uint8_t bytes[] = {0xF0, 0x7E, 0x01, 0xF7};
  for (int i = 0; i < 6; ++i) plugin.SendSysexFromEditor(plugfw::SysexMessage(i, 4, bytes));
  auto& queue = plugin.SysexFromEditorQueue();
  EXPECT_EQ(queue.ElementsAvailable(), 4u);
  plugfw::SysexBlock block;
  ASSERT_TRUE(queue.Pop(block));
  EXPECT_EQ(block.offset, 0);
  EXPECT_EQ(block.size, 4);
  EXPECT_EQ(std::memcmp(block.data, bytes, 4), 0);
  // The byte after the four copied ones must read as zero, not as leftover memory.
  EXPECT_EQ(block.data[4], 0);
}

// Native doubles in a buffer of exactly the given byte count (so that a read past it
// is caught under the address sanitizer).
std::unique_ptr<uint8_t[]> DoublesBuffer(const std::vector<double>& values, int byteCount) {
  std::unique_ptr<uint8_t[]> data(new uint8_t[static_cast<size_t>(byteCount)]);
  // Copies the smaller of the two sizes, so neither the source nor the buffer is overrun. For 23
  // bytes of three doubles, the last double loses its final byte. A byteCount larger than the
  // values would leave the tail uninitialized; no case here does that.
  std::memcpy(data.get(), values.data(),
              std::min(static_cast<size_t>(byteCount), values.size() * sizeof(double)));
  return data;
}

// The start index counts doubles, while byteCount counts bytes. Three parameters from index 1 need
// (1 + 3) * 8 = 32 bytes; from index 2 they need 40, which is why 32 bytes fail there.
struct CompareCase {
  const char* what;
  std::vector<double> data;
  int byteCount;
  int startIndex;
  bool equal;
};

class CompareStateTest : public ::testing::TestWithParam<CompareCase> {};

TEST_P(CompareStateTest, ComparesEveryParameterWithinTheGivenBytes) {
  // This GetParam is the test fixture's and returns the current case; the plug-in's own is reached
  // through the object.
  const CompareCase& c = GetParam();
  RecordingPlugin plugin(RecordingConfig(3, 1));
  plugin.DeclareDoubleParams();
  plugin.SetValues({1.0, -2.0, 50.0});
  auto data = DoublesBuffer(c.data, c.byteCount);
  EXPECT_EQ(plugin.CompareState(data.get(), c.byteCount, c.startIndex), c.equal);
}

// Every ordered comparison with NaN is false, so a check written as "difference greater than
// tolerance" would let it pass as equal. The NaN case guards against that.
const double kNaN = std::nan("");

// The cases bracket the tolerance: a difference of 5e-6 is still equal and 2e-5 is not. Data must
// reach to the last parameter, so one missing byte fails, while extra doubles after the last
// parameter are ignored.
INSTANTIATE_TEST_SUITE_P(
    Cases, CompareStateTest,
    ::testing::Values(
        CompareCase{"same", {1.0, -2.0, 50.0}, 24, 0, true},
        CompareCase{"within 5e-6", {1.0 + 5e-6, -2.0 - 5e-6, 50.0}, 24, 0, true},
        CompareCase{"off by 2e-5", {1.0, -2.0 + 2e-5, 50.0}, 24, 0, false},
        CompareCase{"at a start index", {9.0, 1.0, -2.0, 50.0}, 32, 1, true},
        CompareCase{"one byte short", {1.0, -2.0, 50.0}, 23, 0, false},
        CompareCase{"start index past the data", {9.0, 1.0, -2.0, 50.0}, 32, 2, false},
        CompareCase{"negative start index", {1.0, -2.0, 50.0}, 24, -1, false},
        CompareCase{"NaN", {1.0, kNaN, 50.0}, 24, 0, false},
        CompareCase{"longer data", {1.0, -2.0, 50.0, 7.0}, 32, 0, true}),
    [](const ::testing::TestParamInfo<CompareCase>& info) {
      // GoogleTest accepts only letters, digits and underscores in these names and needs them to
      // be unique, so "within 5e-6" becomes "within_5e_6". Two descriptions that differ only in
      // punctuation would collide.
      std::string name = info.param.what;
      for (char& ch : name) {
        // The cast is needed because std::isalnum is undefined for negative values, which a plain
        // char may hold.
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
      }
      return name;
    });

// Null data is unequal even when the byte count claims enough room for three doubles. With no
// parameters there is nothing to compare, so null and zero bytes count as equal.
TEST(CompareStateEdgeTest, NullDataAndNoParameters) {
  RecordingPlugin three(RecordingConfig(3, 1));
  EXPECT_FALSE(three.CompareState(nullptr, 24, 0));
  RecordingPlugin none(RecordingConfig(0, 1));
  EXPECT_TRUE(none.CompareState(nullptr, 0, 0));
}

// The plug-in has 15 parameters. A request for 14 appends 0 to 13, but one for 15 or more appends
// nothing and is not shortened to fit; zero and negative counts also append nothing. The 42
// already in the buffer must survive, which shows that indices are added and not written over it.
TEST(ImportantParamsTest, AppendsTheFirstIndicesOnlyBelowTheParameterCount) {
  struct Case {
    int count;
    std::vector<int> appended;
  };
  const Case cases[] = {{15, {}}, {20, {}}, {3, {0, 1, 2}}, {14, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9,
                                                                  10, 11, 12, 13}},
                        {0, {}}, {-2, {}}};
  for (const Case& c : cases) {
    RecordingPlugin plugin(RecordingConfig(15, 1));
    plugfw::TypedBuffer<int> indices;
    indices.Resize(1);
    indices.Get()[0] = 42;
    plugin.OnHostImportantParamsRequest(c.count, indices);
    std::vector<int> expected{42};
    expected.insert(expected.end(), c.appended.begin(), c.appended.end());
    EXPECT_EQ(std::vector<int>(indices.Get(), indices.Get() + indices.GetSize()), expected)
        << c.count;
  }
}

TEST(DefaultHooksTest, AnswerNeutrally) {
  RecordingPlugin plugin(RecordingConfig(1, 1));
  // Starts with text so that the empty result proves the hook cleared it. A null buffer must be
  // accepted too.
  char noteName[8] = "C 4";
  EXPECT_FALSE(plugin.GetMidiNoteName(60, noteName));
  EXPECT_STREQ(noteName, "");
  EXPECT_FALSE(plugin.GetMidiNoteName(60, nullptr));
  // Nonzero at the start, so a hook that left the colours untouched would fail the check. The
  // track name hooks are held to the opposite rule: the text passed in stays as it was.
  int red = 1, green = 2, blue = 3;
  plugin.GetTrackColor(red, green, blue);
  EXPECT_EQ(red + green + blue, 0);
  plugfw::TextBuffer name("kept");
  plugin.GetTrackName(name);
  plugin.GetTrackNamespace(name);
  EXPECT_STREQ(name.Get(), "kept");
  EXPECT_EQ(plugin.GetTrackIndex(), 0);
  EXPECT_EQ(plugin.GetTrackNamespaceIndex(), 0);
  EXPECT_FALSE(plugin.OnHostAboutRequest());
  EXPECT_FALSE(plugin.OnHostHelpRequest());
  EXPECT_TRUE(plugin.OnHostViewSizeQuery(1, 1));
  EXPECT_EQ(plugin.GetHostViewInterface(), nullptr);
  // The base editor delegate of the API base never opens a window without a back end.
  EXPECT_EQ(plugin.OpenWindow(nullptr), nullptr);
  EXPECT_EQ(plugin.GetHostViewInterface(), nullptr);
}

}  // namespace
}  // namespace plugfw_test
