// AAX parameters of bool, int and double type: values through the automation delegate,
// normalized and step conversions, texts, names, delegates replaced at run time.
#include <atomic>
#include <memory>
#include <thread>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "AAX_SDK/Interfaces/AAXHostServices.h"
#include "AAX_SDK/Interfaces/AAX_CBinaryDisplayDelegate.h"
#include "AAX_SDK/Interfaces/AAX_CBinaryTaperDelegate.h"
#include "AAX_SDK/Interfaces/AAX_CLinearTaperDelegate.h"
#include "AAX_SDK/Interfaces/AAX_CNumberDisplayDelegate.h"
#include "AAX_SDK/Interfaces/AAX_CParameter.h"
#include "AAX_SDK/Interfaces/AAX_CStringDisplayDelegate.h"
#include "AAX_SDK/Interfaces/AAX_CUnitDisplayDelegateDecorator.h"
#include "framework/AAX/AAX_CIPluginTaperDelegate.h"
#include "aax_in_process_host.h"
#include "framework/IParam.h"

namespace {

// Records what parameters tell the host, in order.
class RecordingDelegate : public AAX_IAutomationDelegate {
 public:
  // Each call is logged as a word and the identifier, plus the value where there is one, and
  // answers success. Nothing is passed on, so a requested change stays pending until the test
  // calls ApplyHostValue.
  AAX_Result AddAutomatedParameter(const char* id) override { return Log("add", id); }
  AAX_Result RemoveAutomatedParameter(const char* id) override { return Log("remove", id); }
  AAX_Result RequestValueChange(const char* id, double normalized) const override {
    return Log("request", id, normalized);
  }
  AAX_Result ReportCurrentValue(const char* id, double normalized) const override {
    return Log("report", id, normalized);
  }
  AAX_Result RequestTouch(const char* id) override { return Log("touch", id); }
  AAX_Result RequestRelease(const char* id) override { return Log("release", id); }
  AAX_Result QueryTouchState(const char* id, bool*) override { return Log("query", id); }

  // Mutable because the request and report overrides are const and still have to append.
  mutable std::vector<std::string> calls;

 private:
  AAX_Result Log(const char* what, const char* id, double value = -1.0) const {
    std::string line = std::string(what) + " " + id;
    // The default of -1 marks calls without a value. to_string prints six decimals, so 0.5 is
    // logged as 0.500000.
    if (value >= 0.0) line += " " + std::to_string(value);
    calls.push_back(line);
    return AAX_SUCCESS;
  }
};

using Calls = std::vector<std::string>;

// The taper delegate is given the address of param, so the tests declare the IParam before the
// parameter and it is destroyed after it.
std::unique_ptr<AAX_CParameter<double>> MakeFrequency(plugfw::IParam& param) {
  param.InitDouble("Frequency", 1000.0, 20.0, 20000.0, 0.01, "Hz");
  return std::make_unique<AAX_CParameter<double>>(
      "5", AAX_CString("Frequency"), 1000.0, plugfw::AAX_CIPluginTaperDelegate<double>(&param),
      AAX_CUnitDisplayDelegateDecorator<double>(AAX_CNumberDisplayDelegate<double, 2, 0>(), AAX_CString("Hz")),
      true);
}

// Values 0, 1 and 2 lie at normalized 0, 0.5 and 1, with 1 as the default. Many expected numbers
// below come from this.
std::unique_ptr<AAX_CParameter<int>> MakeMode() {
  return std::make_unique<AAX_CParameter<int>>(
      "14", AAX_CString("Filter Mode"), 1, AAX_CLinearTaperDelegate<int, 1>(0, 2),
      AAX_CStringDisplayDelegate<int>({{0, AAX_CString("LP")}, {1, AAX_CString("NP")}, {2, AAX_CString("ZD")}}),
      true);
}

// The first display word stands for false and the second for true, so the text "bypass" means off
// here.
std::unique_ptr<AAX_CParameter<bool>> MakeBypass() {
  return std::make_unique<AAX_CParameter<bool>>("MasterBypassID", AAX_CString("Master Bypass"), false,
                                                AAX_CBinaryTaperDelegate<bool>(),
                                                AAX_CBinaryDisplayDelegate<bool>("bypass", "on"), true);
}

TEST(Parameter, ConstructionAppliesTheDefaultDirectly) {
  plugfw::IParam param;
  auto frequency = MakeFrequency(param);
  EXPECT_STREQ(frequency->GetIdentifier(), "5");
  EXPECT_STREQ(frequency->GetName().Get(), "Frequency");
  EXPECT_EQ(frequency->GetValue(), 1000.0);
  EXPECT_EQ(frequency->GetStepCount(), 128u);
  EXPECT_EQ(frequency->GetType(), 1);
  EXPECT_EQ(frequency->GetOrientation(), 0);
  EXPECT_TRUE(frequency->Automatable());
  // Compared with the IParam's own conversion, because the taper takes its curve from there and
  // the test need not know it.
  EXPECT_DOUBLE_EQ(frequency->GetNormalizedValue(), param.ToNormalized(1000.0));
  EXPECT_DOUBLE_EQ(frequency->GetNormalizedDefaultValue(), param.ToNormalized(1000.0));
  double value = 0.0;
  EXPECT_TRUE(frequency->GetValueAsDouble(&value));
  EXPECT_EQ(value, 1000.0);
}

TEST(Parameter, PluginSideChangesTravelThroughTheHost) {
  RecordingDelegate host;
  auto mode = MakeMode();
  mode->SetAutomationDelegate(&host);
  // Value 2 is the top of 0 to 2, hence the request for 1.0. The touch and release around it are
  // sent by the parameter itself.
  mode->SetValueFromInt32(2);
  EXPECT_EQ(host.calls, (Calls{"add 14", "touch 14", "request 14 1.000000", "release 14"}));
  EXPECT_EQ(mode->GetValue(), 1);  // nothing changes until the host applies it

  host.calls.clear();
  mode->ApplyHostValue(1.0);
  EXPECT_EQ(mode->GetValue(), 2);
  EXPECT_EQ(host.calls, (Calls{"report 14 1.000000"}));
  host.calls.clear();
  // 0.9 * 2 = 1.8 rounds to 2, the value already held. The comparison is made on the real value,
  // not on the normalized one.
  mode->ApplyHostValue(0.9);  // the same value again: nothing reported
  EXPECT_EQ(host.calls, Calls{});

  mode->SetNormalizedValue(0.0);
  // 64 / 127 is about 0.504, which maps to 1.008 and rounds to 1. The request carries the
  // normalized form of that value, so the host sees 0.500000.
  mode->SetStep(64);  // 64 / 127 of the way: value 1
  mode->BeginTouch();
  mode->EndTouch();
  EXPECT_EQ(host.calls, (Calls{"touch 14", "request 14 0.000000", "release 14", "touch 14",
                               "request 14 0.500000", "release 14", "touch 14", "release 14"}));

  RecordingDelegate other;
  host.calls.clear();
  // The parameter leaves the old delegate before it joins the new one, so a delegate must still
  // exist when it is replaced.
  mode->SetAutomationDelegate(&other);
  EXPECT_EQ(host.calls, (Calls{"remove 14"}));
  EXPECT_EQ(other.calls, (Calls{"add 14"}));
  // Destroyed by hand because other was declared after mode and would otherwise be gone when the
  // parameter unregisters from it.
  mode.reset();
  EXPECT_EQ(other.calls, (Calls{"add 14", "remove 14"}));
}

TEST(Parameter, WithoutADelegateValuesApplyAtOnce) {
  auto bypass = MakeBypass();
  EXPECT_TRUE(bypass->SetValueFromBool(true));
  bool on = false;
  EXPECT_TRUE(bypass->GetValueAsBool(&on));
  EXPECT_TRUE(on);
  // The setters of other types refuse without converting, even for a value such as 0 that a bool
  // could represent.
  EXPECT_FALSE(bypass->SetValueFromInt32(0));
  EXPECT_FALSE(bypass->SetValueFromDouble(0.0));
  EXPECT_FALSE(bypass->SetValueFromFloat(0.0f));
  EXPECT_TRUE(bypass->SetValueFromText(AAX_CString("bypass")));
  EXPECT_FALSE(bypass->GetValue());
  // "off" is not one of this parameter's two words, so the text is refused and the value stays.
  EXPECT_FALSE(bypass->SetValueFromText(AAX_CString("off")));
  EXPECT_FALSE(bypass->GetValue());
  EXPECT_TRUE(bypass->SetValueFromString(AAX_CString("on")));
  EXPECT_TRUE(bypass->GetValue());
  bypass->ResetToDefault();
  EXPECT_FALSE(bypass->GetValue());
}

TEST(Parameter, TypedConversionsAnswerOnlyForTheirOwnType) {
  plugfw::IParam param;
  auto frequency = MakeFrequency(param);
  // The -1 lies outside the normalized range, so a refused conversion that wrote to its output
  // would show.
  double normalized = -1.0;
  EXPECT_TRUE(frequency->DoubleToNormalized(20000.0, &normalized));
  EXPECT_EQ(normalized, 1.0);
  normalized = -1.0;
  EXPECT_FALSE(frequency->Int32ToNormalized(20000, &normalized));
  EXPECT_FALSE(frequency->BoolToNormalized(true, &normalized));
  EXPECT_FALSE(frequency->FloatToNormalized(1.0f, &normalized));
  EXPECT_EQ(normalized, -1.0);
  EXPECT_FALSE(frequency->DoubleToNormalized(1.0, nullptr));

  double real = 0.0;
  EXPECT_TRUE(frequency->NormalizedToDouble(0.0, &real));
  EXPECT_EQ(real, 20.0);
  int32_t whole = 5;
  bool flag = false;
  float single = 0.0f;
  EXPECT_FALSE(frequency->NormalizedToInt32(0.0, &whole));
  EXPECT_FALSE(frequency->NormalizedToBool(1.0, &flag));
  EXPECT_FALSE(frequency->NormalizedToFloat(1.0, &single));
  // The refused conversion left the 5 in place: outputs are written only on success here.
  EXPECT_EQ(whole, 5);
  EXPECT_FALSE(frequency->GetValueAsInt32(&whole));
  EXPECT_FALSE(frequency->GetValueAsBool(&flag));
  EXPECT_FALSE(frequency->GetValueAsFloat(&single));

  auto mode = MakeMode();
  EXPECT_TRUE(mode->Int32ToNormalized(2, &normalized));
  EXPECT_EQ(normalized, 1.0);
  // Halfway through 0 to 2 is 1.
  EXPECT_TRUE(mode->NormalizedToInt32(0.5, &whole));
  EXPECT_EQ(whole, 1);
  auto bypass = MakeBypass();
  EXPECT_TRUE(bypass->BoolToNormalized(true, &normalized));
  EXPECT_EQ(normalized, 1.0);
  // 0.2 already counts as true, so the binary taper does not round at the midpoint.
  EXPECT_TRUE(bypass->NormalizedToBool(0.2, &flag));
  EXPECT_TRUE(flag);
}

TEST(Parameter, StepsFollowTheStepCount) {
  auto mode = MakeMode();
  EXPECT_EQ(mode->NormalizedToStep(1.0), 127u);
  // With 128 steps the last index is 127: 0.004 * 127 = 0.508, which rounds up to step 1. Values
  // outside 0 to 1 are clamped first, so -3 gives step 0 and 7 gives step 127.
  EXPECT_EQ(mode->NormalizedToStep(0.004), 1u);
  EXPECT_EQ(mode->NormalizedToStep(-3.0), 0u);
  EXPECT_EQ(mode->NormalizedToStep(7.0), 127u);
  EXPECT_EQ(mode->StepToNormalized(127), 1.0);
  EXPECT_EQ(mode->StepToNormalized(500), 1.0);
  // Three steps have the indices 0 to 2, so the default at 0.5 is step 1 and step 2 reaches the
  // top value.
  mode->SetStepCount(3);
  EXPECT_EQ(mode->GetCurrentStep(), 1u);
  mode->SetStep(2);
  EXPECT_EQ(mode->GetValue(), 2);
  mode->SetStepCount(0);  // refused: reported to the host, the count stays
  EXPECT_EQ(mode->GetStepCount(), 3u);
  // With a single step the divisor, count minus one, would be 0. The conversions answer 0 instead,
  // and SetStep leaves the value at 2 rather than moving it to the bottom.
  mode->SetStepCount(1);
  EXPECT_EQ(mode->GetCurrentStep(), 0u);
  EXPECT_EQ(mode->StepToNormalized(1), 0.0);
  mode->SetStep(0);
  EXPECT_EQ(mode->GetValue(), 2);
}

TEST(Parameter, TextsOfValuesAndNormalizedValues) {
  plugfw::IParam param;
  auto frequency = MakeFrequency(param);
  AAX_CString text;
  EXPECT_TRUE(frequency->GetValueText(text));
  EXPECT_STREQ(text.Get(), "1000.00Hz");
  // The full text has nine characters. At six the unit is dropped and one decimal remains; at five
  // the text would end in a bare point, so that goes too.
  EXPECT_TRUE(frequency->GetValueTextOfLength(6, text));
  EXPECT_STREQ(text.Get(), "1000.0");
  EXPECT_TRUE(frequency->GetValueTextOfLength(5, text));
  EXPECT_STREQ(text.Get(), "1000");
  EXPECT_TRUE(frequency->NormalizedToText(1.0, text));
  EXPECT_STREQ(text.Get(), "20000.00Hz");
  // "20.00Hz" has exactly seven characters, so a text that just fits keeps its unit.
  EXPECT_TRUE(frequency->NormalizedToTextOfLength(0.0, 7, text));
  EXPECT_STREQ(text.Get(), "20.00Hz");
  double normalized = 0.0;
  // The unit is taken off before the number is read, so text as displayed can be typed back in.
  // Text without a number is refused.
  EXPECT_TRUE(frequency->TextToNormalized(AAX_CString("20000Hz"), &normalized));
  EXPECT_EQ(normalized, 1.0);
  EXPECT_FALSE(frequency->TextToNormalized(AAX_CString("loud"), &normalized));
  EXPECT_FALSE(frequency->TextToNormalized(AAX_CString("1"), nullptr));

  AAX_CString out("old");
  EXPECT_TRUE(frequency->GetValueAsText(&out));
  EXPECT_STREQ(out.Get(), "1000.00Hz");
  EXPECT_FALSE(frequency->GetValueAsText(nullptr));

  auto mode = MakeMode();
  EXPECT_TRUE(mode->NormalizedToText(0.5, text));
  EXPECT_STREQ(text.Get(), "NP");
  // A value without a text fails, and the host's string is left alone.
  auto sparse = std::make_unique<AAX_CParameter<int>>(
      "7", AAX_CString("Sparse"), 0, AAX_CLinearTaperDelegate<int, 1>(0, 4),
      AAX_CStringDisplayDelegate<int>({{0, AAX_CString("Zero")}, {4, AAX_CString("Four")}}), true);
  // 0.5 over 0 to 4 is 2, which has no entry. The call fails but still writes the delegate's
  // placeholder into text, unlike GetValueAsText below, which leaves its argument alone.
  EXPECT_FALSE(sparse->NormalizedToTextOfLength(0.5, 20, text));
  EXPECT_STREQ(text.Get(), "String Not Found");
  out = AAX_CString("kept");
  // No delegate is set, so the value becomes 2 at once.
  sparse->SetValueFromInt32(2);
  EXPECT_FALSE(sparse->GetValueAsText(&out));
  EXPECT_STREQ(out.Get(), "kept");
}

TEST(Parameter, ShortNamesPickTheLongestThatFits) {
  auto parameter = std::make_unique<AAX_CParameter<int>>(
      "1", AAX_CString("TwelveLetter"), 0, AAX_CLinearTaperDelegate<int, 1>(0, 1),
      AAX_CNumberDisplayDelegate<int, 0, 0>(), true);
  EXPECT_STREQ(parameter->GetShortName(3).Get(), "TwelveLetter");  // no short names yet
  parameter->AddShortName(AAX_CString("Twel"));
  parameter->AddShortName(AAX_CString("TwelveLe"));
  const struct {
    int32_t length;
    const char* name;
  } cases[] = {{6, "Twel"}, {2, "Twel"}, {12, "TwelveLetter"}, {8, "TwelveLe"}, {11, "TwelveLe"},
               {-1, "TwelveLetter"}, {100, "TwelveLetter"}, {4, "Twel"}, {0, "Twel"}};
  // Length 11 is one short of the full name and falls back to the eight-letter one. When nothing
  // fits, as for 2 or 0, the shortest name is returned although it is too long; a negative length
  // gives the full name.
  for (const auto& c : cases) EXPECT_STREQ(parameter->GetShortName(c.length).Get(), c.name) << c.length;
  parameter->AddShortName(AAX_CString("TW"));
  parameter->AddShortName(AAX_CString("Tw"));  // same length: replaces
  EXPECT_STREQ(parameter->GetShortName(3).Get(), "Tw");
  // With no short names left, length 3 gives the full name again, as it did at the start.
  parameter->ClearShortNames();
  EXPECT_STREQ(parameter->GetShortName(3).Get(), "TwelveLetter");
  parameter->SetName(AAX_CString("Other"));
  EXPECT_STREQ(parameter->GetName().Get(), "Other");
}

TEST(Parameter, LongIdentifiersAreCutTo31Bytes) {
  aax_test::InProcessHost host;
  // The host services must be attached before the parameter is built, since the assertion is
  // raised during construction. Detach comes before host goes out of scope.
  AAXHostServices::Attach(host.Root());
  const std::string forty(40, 'i');
  AAX_CParameter<bool> parameter(forty.c_str(), AAX_CString("Long"), false, AAX_CBinaryTaperDelegate<bool>(),
                                 AAX_CBinaryDisplayDelegate<bool>("no", "yes"), false);
  EXPECT_EQ(std::string(parameter.GetIdentifier()), forty.substr(0, 31));
  // The snapshot takes the identifier already cut, so it raises no second assertion.
  std::unique_ptr<AAX_IParameterValue> snapshot(parameter.CloneValue());
  EXPECT_EQ(std::string(snapshot->GetIdentifier()), forty.substr(0, 31));
  EXPECT_FALSE(parameter.Automatable());
  // Exactly 31 bytes is the longest identifier kept whole, and it raises no assertion.
  const std::string exact(31, 'e');
  AAX_CParameterValue<int> value(exact.c_str(), 3);
  EXPECT_EQ(std::string(value.GetIdentifier()), exact);
  // A null identifier becomes an empty string, so callers can read the result without a null
  // check.
  AAX_CParameterValue<int> none(nullptr, 3);
  EXPECT_STREQ(none.GetIdentifier(), "");
  AAXHostServices::Detach();
  ASSERT_EQ(host.World().assertions.size(), 1u);  // the 40-byte identifier only
  EXPECT_NE(host.World().assertions[0].find(": len < eParemeterDefaultMaxIdentifierSize (options 1)"), std::string::npos)
      << host.World().assertions[0];
}

TEST(Parameter, AZeroStepCountIsReportedAndRefused) {
  aax_test::InProcessHost host;
  AAXHostServices::Attach(host.Root());
  auto mode = MakeMode();
  mode->SetStepCount(0);
  // The refused count leaves the 128 set at construction, and the refusal shows up as one
  // assertion on the host.
  EXPECT_EQ(mode->GetStepCount(), 128u);
  AAXHostServices::Detach();
  ASSERT_EQ(host.World().assertions.size(), 1u);
  EXPECT_NE(host.World().assertions[0].find(": 0 < numSteps (options 1)"), std::string::npos) << host.World().assertions[0];
}

TEST(Parameter, ValueSnapshotsAreIndependentCopies) {
  auto mode = MakeMode();
  std::unique_ptr<AAX_IParameterValue> snapshot(mode->CloneValue());
  // Applied at once for want of a delegate: the parameter now holds 0 while the snapshot still
  // holds 1.
  mode->SetValueFromInt32(0);
  int32_t value = -1;
  EXPECT_TRUE(snapshot->GetValueAsInt32(&value));
  EXPECT_EQ(value, 1);
  std::unique_ptr<AAX_IParameterValue> copy(snapshot->Clone());
  EXPECT_STREQ(copy->GetIdentifier(), "14");
  EXPECT_TRUE(copy->GetValueAsInt32(&value));
  EXPECT_EQ(value, 1);
  double d = 0.0;
  // A snapshot also answers only for its own type. It offers no text either, since it was given an
  // identifier and a value but no display delegate.
  EXPECT_FALSE(copy->GetValueAsDouble(&d));
  AAX_CString text;
  EXPECT_FALSE(copy->GetValueAsText(&text));
}

TEST(Parameter, DefaultsAreConstrainedByTheTaper) {
  auto mode = MakeMode();
  mode->SetNormalizedDefaultValue(1.0);
  EXPECT_EQ(mode->GetNormalizedDefaultValue(), 1.0);
  // 9 lies outside 0 to 2 and is held at 2, so the normalized default stays 1.0 and the reset
  // below gives 2.
  mode->SetDefaultValue(9);
  EXPECT_EQ(mode->GetNormalizedDefaultValue(), 1.0);
  mode->ResetToDefault();
  EXPECT_EQ(mode->GetValue(), 2);
  mode->SetType(0);
  mode->SetOrientation(3);
  EXPECT_EQ(mode->GetType(), 0);
  EXPECT_EQ(mode->GetOrientation(), 3);
}

TEST(Parameter, ReplacedDelegatesTakeEffectAndReportTheValue) {
  RecordingDelegate host;  // outlives the parameter, which unregisters from it
  auto mode = MakeMode();
  mode->SetAutomationDelegate(&host);
  // Drops the "add 14" of the registration, so the lists below hold only what each replacement
  // causes.
  host.calls.clear();

  // A wider taper, keeping the normalized value: applied at once and reported (forced).
  AAX_CLinearTaperDelegate<int, 1> wider(0, 4);
  mode->SetTaperDelegate(wider, false);
  EXPECT_EQ(mode->GetValue(), 2);  // normalized 0.5 under 0..4
  EXPECT_EQ(host.calls, (Calls{"report 14 0.500000"}));

  // Keeping the real value asks the host for its new normalized form.
  host.calls.clear();
  AAX_CLinearTaperDelegate<int, 1> narrow(0, 2);
  // The real value 2 is the top of 0 to 2, so its normalized form moves from 0.5 to 1.0. That
  // change has to go through the host, unlike the case above, where the normalized value stays and
  // only the real one is worked out again.
  mode->SetTaperDelegate(narrow, true);
  EXPECT_EQ(host.calls, (Calls{"touch 14", "request 14 1.000000", "release 14"}));
  host.calls.clear();
  // The value is 2 before and after. Normally that reports nothing, but the pending taper change
  // forces one report.
  mode->ApplyHostValue(1.0);  // the forced update reports even an unchanged value
  EXPECT_EQ(host.calls, (Calls{"report 14 1.000000"}));

  host.calls.clear();
  AAX_CStringDisplayDelegate<int> names({{2, AAX_CString("Two")}});
  mode->SetDisplayDelegate(names);
  // A new display delegate leaves the value alone, yet it is reported so that the host can fetch
  // the new text.
  EXPECT_EQ(host.calls, (Calls{"report 14 1.000000"}));
  AAX_CString text;
  EXPECT_TRUE(mode->GetValueText(text));
  EXPECT_STREQ(text.Get(), "Two");

  // Delegates of another value type are ignored.
  host.calls.clear();
  AAX_CBinaryTaperDelegate<bool> binary;
  AAX_CBinaryDisplayDelegate<bool> words("a", "b");
  // The parameter holds an int, so bool delegates are dropped without any call to the host and the
  // text stays "Two".
  mode->SetTaperDelegate(binary, false);
  mode->SetDisplayDelegate(words);
  EXPECT_EQ(host.calls, Calls{});
  EXPECT_TRUE(mode->GetValueText(text));
  EXPECT_STREQ(text.Get(), "Two");
}

// The render reads the bypass value on the audio thread while a host thread applies new
// values: every read sees one of the applied values.
TEST(Parameter, ValueReadsOnAnotherThreadSeeAppliedValues) {
  auto bypass = MakeBypass();
  std::atomic<bool> done{false};
  // Counts successful reads. The main thread waits for the first one, so the audio thread is known
  // to be running before the values start to change.
  std::atomic<int> reads{0};
  std::thread audio([&] {
    while (!done.load()) {
      bool on = false;
      if (bypass->GetValueAsBool(&on)) reads.fetch_add(1);
    }
  });
  while (reads.load() == 0) std::this_thread::yield();
  // The value flips on each pass. The last index, 19999, is odd and applies 0.0, which is why the
  // final value is false.
  for (int i = 0; i < 20000; ++i) bypass->ApplyHostValue(i % 2 ? 0.0 : 1.0);
  done.store(true);
  audio.join();
  EXPECT_FALSE(bypass->GetValue());
}

}  // namespace
