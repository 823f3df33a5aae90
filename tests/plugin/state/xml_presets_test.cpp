// The parameter document inside the state: its layout, exact round trips, and what the
// reader accepts, applies and rejects.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "plugin/state/IXMLParameters.h"
#include "plugin/state/PresetDocument.h"
#include "state_test_plugin.h"
#include "state_test_support.h"

namespace state_test {
namespace {

// Builds parameter documents as text, passes them to the state reader and compares the return
// value, the parameter values, the preset name and the change counters with what is expected. The
// writer side is checked against a fixed text and by loading its output into a second plug-in.
// Text travels as a chunk with a four-byte length in front: TextChunk adds that field, StateText
// strips it, and Accepted counts it in the expected return value. Apply resets the counters before
// it reads, so they describe one call. Tables of cases cover whole documents first, then single
// "Param" elements, and the later tests cover the filter, the length field, value arrays, the
// locale and name lookup.
const char kDefaultDocument[] =
    "<?xml version=\"1.0\" ?>\n"
    "<PresetXMLTree version=\"1\">\n"
    "    <PluginVendor>Drovenic</PluginVendor>\n"
    "    <PluginName>OmbrelV2nogpu</PluginName>\n"
    "    <PluginVersion>v2.3.9</PluginVersion>\n"
    "    <Preset name=\"Init\">\n"
    "        <Parameter>\n"
    "            <Param name=\"GUI Scale\" val=\"1.000000\" />\n"
    "            <Param name=\"ByPass\" val=\"0.000000\" />\n"
    "            <Param name=\"Toggle Tooltips\" val=\"1.000000\" />\n"
    "            <Param name=\"Quality\" val=\"0.000000\" />\n"
    "            <Param name=\"Slope\" val=\"50.000000\" />\n"
    "            <Param name=\"Center Frequency\" val=\"1000.000000\" />\n"
    "            <Param name=\"Clip Protection\" val=\"1.000000\" />\n"
    "            <Param name=\"Unit Gain\" val=\"0.000000\" />\n"
    "            <Param name=\"Limit Spectrum\" val=\"0.000000\" />\n"
    "            <Param name=\"Channel Mode\" val=\"0.000000\" />\n"
    "            <Param name=\"Monitor Mode\" val=\"0.000000\" />\n"
    "            <Param name=\"Mix\" val=\"100.000000\" />\n"
    "            <Param name=\"Gain\" val=\"0.000000\" />\n"
    "            <Param name=\"Filter Mode\" val=\"0.000000\" />\n"
    "            <Param name=\"Online Update Check\" val=\"1.000000\" />\n"
    "        </Parameter>\n"
    "    </Preset>\n"
    "</PresetXMLTree>\n";

// Leaves the root element open, so each text built on it has to add its own "Preset" part and the
// closing "PresetXMLTree" tag.
const char kHead[] =
    "<PresetXMLTree version=\"1\"><PluginVendor>Drovenic</PluginVendor>"
    "<PluginName>OmbrelV2nogpu</PluginName><PluginVersion>v2.3.9</PluginVersion>";

// A document with the plug-in's identity around the given "Param" elements.
std::string DocumentWith(const std::string& params, const std::string& presetName = "Mine") {
  // Both arguments go in as they are, without XML escaping, so a quote, "<" or "&" in a preset
  // name would change the markup itself.
  return std::string(kHead) + "<Preset name=\"" + presetName + "\"><Parameter>" + params +
         "</Parameter></Preset></PresetXMLTree>";
}

// The text as StateChunk::PutString stores it, embedded zeros included.
plugfw::StateChunk TextChunk(const std::string& text) {
  plugfw::StateChunk chunk;
  // The length is a byte count taken from size(), not from a search for the terminator, so a text
  // with a zero byte in the middle keeps its full length.
  chunk.Put(static_cast<int32_t>(text.size()));
  chunk.PutBytes(text.data(), static_cast<int>(text.size()));
  return chunk;
}

// A count of 0 gives an empty text. The cases use this to reach the limits on element count and
// nesting depth.
std::string Repeated(const std::string& piece, int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text += piece;
  return text;
}

// The chunk begins with the four-byte length, so the document text starts at offset 4. The check
// is an EXPECT because a fatal ASSERT cannot be used in a function that returns a value.
std::string StateText(const StateTestPlugin& plugin) {
  plugfw::StateChunk chunk;
  EXPECT_TRUE(IXMLParameters::SerializeParams2XMLString(plugin, chunk));
  std::vector<uint8_t> bytes = BytesOf(chunk);
  return std::string(bytes.begin() + 4, bytes.end());
}

// Applies the document; the result of the reader.
int Apply(StateTestPlugin& plugin, const std::string& text, bool useFilter = false,
          const PresetParamEntry* table = kPluginPresetParamTable) {
  // Without the reset, a second Apply on the same plug-in would add its notifications to those of
  // the first.
  plugin.ResetCounters();
  return IXMLParameters::UnSerializeXMLString2Params(plugin, TextChunk(text), 0, useFilter, table);
}

// On success the reader returns the position just after the text when it starts at 0: a text of 10
// bytes ends at 4 + 10 = 14. Failure is 0, so the two results cannot be confused.
int Accepted(const std::string& text) { return static_cast<int>(text.size()) + 4; }

// Values no parameter takes by default, kept within every range and step.
std::vector<double> AutomatedValues() {
  // The order is that of the elements in kDefaultDocument: 57.5 is the value for "Mix" and
  // -4.518518518 the one for "Gain". A new or moved parameter needs the same change here.
  return {1.2345678901, 1, 0, 3, 33.33333333, 1383.7231, 0, 1, 1, 4, 2, 57.5, -4.518518518, 2, 0};
}

// GoogleTest builds a new fixture for each test, so every test starts from default values. mHome
// is declared before mPlugin and is therefore created first and destroyed last; keep that order so
// the directory outlives the plug-in.
class XmlPresetDocument : public ::testing::Test {
 protected:
  // A fatal failure in SetUp keeps the test body from running, so no test goes on without a
  // temporary directory.
  void SetUp() override { ASSERT_FALSE(mHome.Path().empty()); }

  TempDataHome mHome;
  StateTestPlugin mPlugin;
};

TEST_F(XmlPresetDocument, StateTextHasTheDocumentLayout) {
  // The comparison is exact, so a change in indentation, line ends, element order or number format
  // fails here as well as a changed default value.
  EXPECT_EQ(StateText(mPlugin), kDefaultDocument);
}

TEST_F(XmlPresetDocument, ValuesRoundTripBitForBit) {
  mPlugin.SetValues(AutomatedValues());
  // The expected values are read back from the plug-in after SetValues, so the comparison is with
  // what it really holds when the text is written.
  const std::vector<double> saved = mPlugin.Values();
  const std::string text = StateText(mPlugin);
  // Six decimals would turn this value into -4.518519 and lose digits, so the longer form is
  // needed. 57.5 is exact in six decimals and keeps the plain form.
  EXPECT_NE(text.find("val=\"-4.518518518\""), std::string::npos);
  EXPECT_NE(text.find("val=\"57.500000\""), std::string::npos);

  StateTestPlugin other;
  ASSERT_EQ(Apply(other, text), Accepted(text));
  for (int i = 0; i < kNumParams; ++i) {
    // Comparing the bytes is stricter than ==, which would take -0.0 and 0.0 as equal.
    EXPECT_EQ(std::memcmp(&other.Values()[i], &saved[i], sizeof(double)), 0) << i;
  }
}

TEST_F(XmlPresetDocument, ElementOrderDoesNotMatter) {
  mPlugin.SetValues(AutomatedValues());
  const std::vector<double> saved = mPlugin.Values();
  std::string params;
  // The elements run from the last parameter to the first, so a reader that matched them by
  // position would put the values in the wrong places.
  for (int i = kNumParams - 1; i >= 0; --i) {
    char value[64];
    // Seventeen significant digits are enough to restore any double exactly. The longest such
    // text, with sign, point and exponent, has 24 characters and fits the buffer.
    std::snprintf(value, sizeof(value), "%.17g", saved[i]);
    params += std::string("<Param name=\"") + mPlugin.GetParam(i)->GetName() + "\" val=\"" + value +
              "\"/>";
  }
  StateTestPlugin other;
  const std::string text = DocumentWith(params);
  ASSERT_EQ(Apply(other, text), Accepted(text));
  EXPECT_EQ(other.Values(), saved);
}

TEST_F(XmlPresetDocument, AnAcceptedDocumentRenamesSlotZeroAndNotifiesOnce) {
  const std::string text =
      DocumentWith("<Param name=\"Mix\" val=\"25\"/>", "Caf\xC3\xA9 \xE2\x98\x95");
  // The preset name holds multi-byte UTF-8 sequences, which have to come through the XML parser
  // and the name field byte for byte.
  ASSERT_EQ(Apply(mPlugin, text), Accepted(text));
  EXPECT_STREQ(mPlugin.GetPresetName(0), "Caf\xC3\xA9 \xE2\x98\x95");
  EXPECT_EQ(mPlugin.GetParam(kMix)->Value(), 25.0);
  // The document names one parameter, yet the count is kNumParams: an accepted document notifies
  // for each parameter, including those it does not mention.
  EXPECT_EQ(mPlugin.paramChanges, kNumParams);
  EXPECT_TRUE(
      std::all_of(mPlugin.changeSources.begin(), mPlugin.changeSources.end(),
                  [](plugfw::ParamChangeSource s) { return s == plugfw::kParamChangePreset; }));
}

TEST_F(XmlPresetDocument, ALongPresetNameIsCutToTheNameField) {
  const std::string text = DocumentWith("<Param name=\"Mix\" val=\"25\"/>", std::string(300, 'n'));
  ASSERT_EQ(Apply(mPlugin, text), Accepted(text));
  // The field needs one byte for the terminator, so kNameSize - 1 characters remain of the 300.
  // The long name is cut and does not cause a rejection.
  EXPECT_EQ(std::string(mPlugin.GetPresetName(0)), std::string(plugfw::Preset::kNameSize - 1, 'n'));
}

// A document that fails a check anywhere, also late in the "Param" list, changes nothing:
// no value, no preset name, no notification.
struct DocumentCase {
  // Shown by SCOPED_TRACE when a check fails, since the cases share one test body.
  const char* name;
  std::string text;
  // An accepted case must set "Mix" to 25 and name its preset "Mine", because the test checks
  // exactly these two values.
  bool accepted;
};

// The pieces of a valid document are shared between the cases, so a rejection comes from the part
// that was altered. To add a case, build it from the same pieces and change one thing.
std::vector<DocumentCase> DocumentCases() {
  const std::string mix = "<Param name=\"Mix\" val=\"25\"/>";
  const std::string tail = "<Preset name=\"Mine\"><Parameter>" + mix + "</Parameter></Preset>";
  const std::string version = "<PluginVersion>v2.3.9</PluginVersion>";
  // An empty argument leaves the element out, which is how "NoVendor" is made. The root stays open
  // for the tail and the closing tag.
  auto head = [&](const std::string& vendor, const std::string& name) {
    return "<PresetXMLTree version=\"1\">" + vendor + name + version;
  };
  const std::string vendor = "<PluginVendor>Drovenic</PluginVendor>";
  const std::string name = "<PluginName>OmbrelV2nogpu</PluginName>";
  // The version element must be present but may differ: "OtherVersion" passes and "NoVersion"
  // fails. Unknown elements beside the preset pass, while a foreign element inside "Parameter"
  // fails. A comment there passes between two "Param" elements but not in front of the first.
  // "NotParsed" is cut at byte 120, just after "v2." in the version text, so its elements stay
  // open. "EmbeddedZero" gives the length 1 explicitly, because a string built from the literal
  // alone would be empty.
  return {
      {"Valid", DocumentWith(mix), true},
      {"OtherVendor", head("<PluginVendor>Other</PluginVendor>", name) + tail + "</PresetXMLTree>",
       false},
      {"EmptyVendor", head("<PluginVendor></PluginVendor>", name) + tail + "</PresetXMLTree>",
       false},
      {"NoVendor", head("", name) + tail + "</PresetXMLTree>", false},
      {"NameCase",
       head(vendor, "<PluginName>ombrelV2nogpu</PluginName>") + tail + "</PresetXMLTree>", false},
      {"EmptyName", head(vendor, "<PluginName/>") + tail + "</PresetXMLTree>", false},
      {"VendorAsText",
       "<PresetXMLTree>PluginVendor" + vendor + name + version + tail + "</PresetXMLTree>", false},
      {"OtherVersion",
       "<PresetXMLTree>" + vendor + name + "<PluginVersion>v9.9.9</PluginVersion>" + tail +
           "</PresetXMLTree>",
       true},
      {"NoVersion", "<PresetXMLTree>" + vendor + name + tail + "</PresetXMLTree>", false},
      {"NoRoot", vendor + name + version + tail, false},
      {"OtherRoot", "<PresetTree>" + vendor + name + version + tail + "</PresetTree>", false},
      {"ExtraElements",
       std::string(kHead) + "<Extra a=\"1\"><Param/></Extra>" + tail + "<More/></PresetXMLTree>",
       true},
      {"NoPreset", std::string(kHead) + "<Parameter>" + mix + "</Parameter></PresetXMLTree>",
       false},
      {"PresetWithoutName",
       std::string(kHead) + "<Preset><Parameter>" + mix + "</Parameter></Preset></PresetXMLTree>",
       false},
      {"NameNotFirstAttribute",
       std::string(kHead) + "<Preset id=\"1\" name=\"Mine\"><Parameter>" + mix +
           "</Parameter></Preset></PresetXMLTree>",
       false},
      {"NoParameter",
       std::string(kHead) + "<Preset name=\"Mine\">" + mix + "</Preset></PresetXMLTree>", false},
      {"EmptyParameter", DocumentWith(""), false},
      {"CommentFirst", DocumentWith("<!-- c -->" + mix), false},
      {"TextFirst", DocumentWith("text" + mix), false},
      {"OtherElementLast",
       DocumentWith(mix + "<Param name=\"Gain\" val=\"3\"/><Value name=\"Slope\" val=\"3\"/>"),
       false},
      {"OtherElementFirst", DocumentWith("<param name=\"Gain\" val=\"3\"/>" + mix), false},
      {"CommentBetween", DocumentWith(mix + "<!-- c --><Param name=\"Gain\" val=\"3\"/>"), true},
      {"NotParsed", DocumentWith(mix).substr(0, 120), false},
      {"NotXml", "RIFF and other bytes", false},
      {"EmbeddedZero", std::string(kHead) + std::string("\0", 1) + tail + "</PresetXMLTree>",
       false},
      {"ManyElements", std::string(kHead) + Repeated("<x/>", 400) + tail + "</PresetXMLTree>",
       true},
      {"TooManyElements",
       std::string(kHead) + Repeated("<x/>", kMaxPresetXmlElements) + tail + "</PresetXMLTree>",
       false},
      {"DeepWithinLimit",
       std::string(kHead) + Repeated("<a>", 500) + Repeated("</a>", 500) + tail +
           "</PresetXMLTree>",
       true},
      {"DeepNesting", std::string(kHead) + Repeated("<a>", 200000) + tail + "</PresetXMLTree>",
       false},
  };
}

TEST_F(XmlPresetDocument, ChecksAcceptOrRejectTheWholeDocument) {
  for (const DocumentCase& c : DocumentCases()) {
    SCOPED_TRACE(c.name);
    // A new plug-in for each case keeps the values of an accepted document from showing up in the
    // next one.
    StateTestPlugin plugin;
    const std::vector<double> before = plugin.Values();
    const int result = Apply(plugin, c.text);
    if (c.accepted) {
      EXPECT_EQ(result, Accepted(c.text));
      // "Mix" is 100 by default, so 25 proves that the document was applied and not just parsed.
      EXPECT_EQ(plugin.GetParam(kMix)->Value(), 25.0);
      EXPECT_STREQ(plugin.GetPresetName(0), "Mine");
      EXPECT_EQ(plugin.paramChanges, kNumParams);
    } else {
      EXPECT_EQ(result, 0);
      // In "OtherElementLast" the valid "Mix" and "Gain" elements come before the bad one. Their
      // values must not arrive either, so the checks have to be finished before the first value is
      // set.
      EXPECT_EQ(plugin.Values(), before);
      EXPECT_STREQ(plugin.GetPresetName(0), "Init");
      EXPECT_EQ(plugin.paramChanges, 0);
    }
  }
}

// What single "Param" elements do to their parameter (the rest stays).
struct ParamCase {
  // Also becomes the name of the generated test, so it must be unique and made of letters and
  // digits.
  const char* name;
  // May hold more than one element, as the cases about repeated names do.
  const char* element;
  int param;
  // For an element that is skipped this is the default value, for example 100 for "Mix".
  double expected;
};

// WithParamInterface is added to the existing fixture because XmlPresetDocument already derives
// from ::testing::Test. TestWithParam would bring in that base a second time.
class XmlPresetParams : public XmlPresetDocument,
                        public ::testing::WithParamInterface<ParamCase> {};

TEST_P(XmlPresetParams, SetsOrSkipsTheValue) {
  // GetParam without an object is GoogleTest's accessor for the current case, not the plug-in's
  // method of the same name.
  const ParamCase& c = GetParam();
  std::vector<double> expected = mPlugin.Values();
  expected[c.param] = c.expected;
  const std::string text = DocumentWith(c.element);
  ASSERT_EQ(Apply(mPlugin, text), Accepted(text));
  // Comparing the whole list also catches a value written to a parameter the element does not
  // name. A skipped element does not reject the document, so the result above is the same for
  // every case.
  EXPECT_EQ(mPlugin.Values(), expected);
}

// The value passes through the parameter's own limits: 99 for "Gain" ends at 24, 2.6 for "Quality"
// at 3, and the missing value of "Center Frequency" goes from 0 up to 10. Number text is read up
// to the first character that does not fit, so "12dB" gives 12 and "1,5" gives 1. "1e400"
// overflows to infinity and is skipped like "inf".
INSTANTIATE_TEST_SUITE_P(
    Elements, XmlPresetParams,
    ::testing::Values(
        ParamCase{"Plain", "<Param name=\"Gain\" val=\"-3.5\"/>", kGain, -3.5},
        ParamCase{"Clamped", "<Param name=\"Gain\" val=\"99\"/>", kGain, 24.0},
        ParamCase{"EnumRounded", "<Param name=\"Quality\" val=\"2.6\"/>", kQuality, 3.0},
        // Without "val" the value is 0, as the parameter takes it.
        ParamCase{"NoValue", "<Param name=\"Center Frequency\"/>", kCenterFrequency, 10.0},
        ParamCase{"LeadingBlanks", "<Param name=\"Mix\" val=\" 12\"/>", kMix, 12.0},
        ParamCase{"TrailingText", "<Param name=\"Mix\" val=\"12dB\"/>", kMix, 12.0},
        ParamCase{"DecimalComma", "<Param name=\"Gain\" val=\"1,5\"/>", kGain, 1.0},
        // Texts that are not finite numbers are skipped.
        ParamCase{"NotANumber", "<Param name=\"Mix\" val=\"loud\"/>", kMix, 100.0},
        ParamCase{"EmptyValue", "<Param name=\"Mix\" val=\"\"/>", kMix, 100.0},
        ParamCase{"Nan", "<Param name=\"Mix\" val=\"nan\"/>", kMix, 100.0},
        ParamCase{"Inf", "<Param name=\"Mix\" val=\"inf\"/>", kMix, 100.0},
        ParamCase{"MinusInfinity", "<Param name=\"Gain\" val=\"-infinity\"/>", kGain, 0.0},
        ParamCase{"Overflow", "<Param name=\"Gain\" val=\"1e400\"/>", kGain, 0.0},
        ParamCase{"UnknownName", "<Param name=\"Volume\" val=\"3\"/>", kGain, 0.0},
        ParamCase{"OtherCaseName", "<Param name=\"gain\" val=\"3\"/>", kGain, 0.0},
        ParamCase{"NoName", "<Param val=\"3\"/>", kGain, 0.0},
        ParamCase{"EmptyName", "<Param name=\"\" val=\"3\"/>", kGain, 0.0},
        ParamCase{"LastOneWins", "<Param name=\"Gain\" val=\"1\"/><Param name=\"Gain\" val=\"2\"/>",
                  kGain, 2.0},
        ParamCase{"SkippedDoesNotHideEarlier",
                  "<Param name=\"Gain\" val=\"1\"/><Param name=\"Gain\" val=\"nan\"/>", kGain,
                  1.0}),
    [](const ::testing::TestParamInfo<ParamCase>& info) { return std::string(info.param.name); });

TEST_F(XmlPresetDocument, TheFilterAppliesOnlyWhatTheTableSelects) {
  // Each value differs from the default of its parameter, so one that was applied can be told from
  // one that was left out.
  const std::string text = DocumentWith(
      "<Param name=\"GUI Scale\" val=\"2\"/><Param name=\"Quality\" val=\"4\"/>"
      "<Param name=\"Filter Mode\" val=\"2\"/><Param name=\"Online Update Check\" val=\"0\"/>");
  // The result covers the full text although two of the four values are filtered out: "GUI Scale"
  // and "Online Update Check" keep their default of 1.
  ASSERT_EQ(Apply(mPlugin, text, true), Accepted(text));
  EXPECT_EQ(mPlugin.GetParam(kGuiScale)->Value(), 1.0);
  EXPECT_EQ(mPlugin.GetParam(kQuality)->Value(), 4.0);
  EXPECT_EQ(mPlugin.GetParam(kFilterMode)->Value(), 2.0);
  EXPECT_EQ(mPlugin.GetParam(kUpdateCheck)->Value(), 1.0);

  StateTestPlugin flagged;
  // The second row, of type kPresetTableEnd, closes the table. The first row lets through the two
  // parameters that the plug-in's own table held back.
  const PresetParamEntry everyFlagged[] = {{"all", kPresetTableAllFlagged, 0, ""},
                                           {nullptr, kPresetTableEnd, 0, nullptr}};
  ASSERT_EQ(Apply(flagged, text, true, everyFlagged), Accepted(text));
  EXPECT_EQ(flagged.GetParam(kGuiScale)->Value(), 2.0);
  EXPECT_EQ(flagged.GetParam(kUpdateCheck)->Value(), 0.0);

  StateTestPlugin none;
  // With the filter on and no table, "Quality" keeps its default, but the document still counts as
  // accepted.
  ASSERT_EQ(Apply(none, text, true, nullptr), Accepted(text));
  EXPECT_EQ(none.GetParam(kQuality)->Value(), 0.0);
}

TEST_F(XmlPresetDocument, TheReaderChecksTheLengthField) {
  const std::string text = DocumentWith("<Param name=\"Mix\" val=\"25\"/>");
  plugfw::StateChunk chunk = TextChunk(text);
  std::vector<uint8_t> bytes = BytesOf(chunk);
  // INT32_MAX - 3 is the smallest length for which 4 + length overflows a 32-bit integer. The last
  // entry asks for one byte more than the chunk holds.
  const std::vector<int32_t> lengths = {
      0, -1, -4, INT32_MIN, INT32_MAX, INT32_MAX - 3, static_cast<int32_t>(text.size()) + 1};
  for (const int32_t length : lengths) {
    SCOPED_TRACE(length);
    // Each length is written into a new copy, so the text behind the field stays valid and the
    // length alone causes the rejection.
    std::vector<uint8_t> edited = bytes;
    SetInt32At(edited, 0, length);
    EXPECT_EQ(IXMLParameters::UnSerializeXMLString2Params(mPlugin, ChunkOf(edited), 0, false,
                                                          kPluginPresetParamTable),
              0);
  }
  // At size - 3 just three bytes are left for the four-byte length, and at size there are none.
  // INT32_MAX would overflow as soon as the size of the field is added.
  for (const int pos : {-1, -4, INT32_MIN, static_cast<int>(bytes.size()) - 3,
                        static_cast<int>(bytes.size()), INT32_MAX}) {
    EXPECT_EQ(IXMLParameters::UnSerializeXMLString2Params(mPlugin, chunk, pos, false,
                                                          kPluginPresetParamTable),
              0);
  }
  // The same plug-in went through all the rejected calls, so one check at the end shows that none
  // of them applied the 25.
  EXPECT_EQ(mPlugin.GetParam(kMix)->Value(), 100.0);
  // A shorter length reads the text only as far as it says.
  SetInt32At(bytes, 0, static_cast<int32_t>(text.size()) - 1);
  // One byte less drops the final ">" of the closing root tag, so the document is no longer
  // complete.
  EXPECT_EQ(IXMLParameters::UnSerializeXMLString2Params(mPlugin, ChunkOf(bytes), 0, false,
                                                        kPluginPresetParamTable),
            0);
}

TEST_F(XmlPresetDocument, AValueArrayIsWrittenEntryByEntry) {
  std::vector<double> values = mPlugin.Values();
  values[kGain] = -4.518518518;
  // The marker for an unset value must not reach the text: the writer puts 0.000000 in its place,
  // as checked below.
  values[kMix] = plugfw::IPluginBase::kUnsetPresetValue;
  plugfw::StateChunk chunk;
  // The null argument is the preset name, which gives an empty name attribute and not a failure. A
  // null value array, at the end of the test, does fail.
  ASSERT_TRUE(
      IXMLParameters::SerializePresetParams2XMLString(mPlugin, values.data(), chunk, nullptr));
  const std::vector<uint8_t> bytes = BytesOf(chunk);
  const std::string text(bytes.begin() + 4, bytes.end());
  EXPECT_NE(text.find("<Preset name=\"\">"), std::string::npos);
  EXPECT_NE(text.find("<Param name=\"Gain\" val=\"-4.518518518\" />"), std::string::npos);
  EXPECT_NE(text.find("<Param name=\"Mix\" val=\"0.000000\" />"), std::string::npos);
  // The values come from the array alone, so the plug-in's own "Gain" keeps its default.
  EXPECT_EQ(mPlugin.GetParam(kGain)->Value(), 0.0);
  EXPECT_FALSE(IXMLParameters::SerializePresetParams2XMLString(mPlugin, nullptr, chunk, "x"));
}

TEST_F(XmlPresetDocument, TextStaysInTheCFormatUnderADecimalCommaLocale) {
  mPlugin.SetValues(AutomatedValues());
  // The reference text has to be written before the locale object exists, otherwise both texts
  // would come from the same locale and prove nothing.
  const std::string plain = StateText(mPlugin);
  DecimalCommaLocale locale;
  if (!locale.Active()) GTEST_SKIP() << "de_DE.UTF-8 is not installed";
  const std::string underLocale = StateText(mPlugin);
  EXPECT_EQ(underLocale, plain);
  EXPECT_NE(underLocale.find("val=\"57.500000\""), std::string::npos);
  StateTestPlugin other;
  // Reading is checked under the locale too. A parser that expected a comma would stop at the
  // point in "57.500000" and return 57.
  ASSERT_EQ(Apply(other, underLocale), Accepted(underLocale));
  EXPECT_EQ(other.Values(), mPlugin.Values());
}

// The match is case-sensitive and covers the whole name: "Fixed GUI Scale" is not found although
// it contains "GUI Scale". Null and empty names give -1, like an unknown name.
TEST_F(XmlPresetDocument, FindsParametersByExactName) {
  EXPECT_EQ(IXMLPreset::FindParamByName(mPlugin, "Center Frequency"), kCenterFrequency);
  EXPECT_EQ(IXMLPreset::FindParamByName(mPlugin, "GUI Scale"), kGuiScale);
  EXPECT_EQ(IXMLPreset::FindParamByName(mPlugin, "center frequency"), -1);
  EXPECT_EQ(IXMLPreset::FindParamByName(mPlugin, "Fixed GUI Scale"), -1);
  EXPECT_EQ(IXMLPreset::FindParamByName(mPlugin, ""), -1);
  EXPECT_EQ(IXMLPreset::FindParamByName(mPlugin, nullptr), -1);
}

}  // namespace
}  // namespace state_test
