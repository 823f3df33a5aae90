/*
 * Checks that hoststate can read and change parameter values inside a saved state while the sizes
 * stored around the text stay right. Small helpers build a state byte by byte, with an XML preset
 * as its text, and read its integers back independently of the code under test. The tests then
 * edit the state in place and compare text, length fields, padding and trailing flag. A refused
 * edit must give an error and leave the bytes alone.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "hosts/state/StateValues.h"

namespace {

// Little-endian: the bytes 18 01 00 00 (hex) give 0x118, or 280. The cast to unsigned char keeps a
// byte of 0x80 or more from being sign-extended over the higher bits. The caller must make sure
// that at + 3 lies inside the vector.
int32_t Int32At(const std::vector<char>& bytes, size_t at) {
  uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(bytes[at + i]);
  return static_cast<int32_t>(v);
}

void PutInt32(std::vector<char>* bytes, int32_t value) {
  for (int i = 0; i < 4; ++i) bytes->push_back(static_cast<char>((static_cast<uint32_t>(value) >> (8 * i)) & 0xFF));
}

std::string Document(const std::string& params) {
  return "<?xml version=\"1.0\" ?>\n<PresetXMLTree version=\"1\">\n    <PluginVendor>Drovenic</PluginVendor>\n"
         "    <Preset name=\"Init\">\n        <Parameter>\n" +
         params + "        </Parameter>\n    </Preset>\n</PresetXMLTree>\n";
}

// A saved state as the effect writes it: the block, then the 4-byte bypass flag.
std::vector<char> State(const std::string& xml, int32_t bypass) {
  const int32_t length = static_cast<int32_t>(xml.size());
  const int32_t pad = length % 2;
  std::vector<char> bytes = {'R', 'I', 'F', 'F'};
  // The size leaves out the first eight bytes, the tag and the size itself, and also the bypass
  // flag. For a text of 301 bytes the block has 32 + 301 + 1 = 334 bytes and this field holds 326.
  PutInt32(&bytes, 24 + length + pad);
  PutInt32(&bytes, 1);
  bytes.insert(bytes.end(), {'T', 'P', 'C', 'M', 'T', 'P', 'C', 'S'});
  // Counts the two integers after it and the text, but not the pad byte.
  PutInt32(&bytes, 8 + length);
  PutInt32(&bytes, 1);
  PutInt32(&bytes, length);
  bytes.insert(bytes.end(), xml.begin(), xml.end());
  if (pad) bytes.push_back('\0');
  PutInt32(&bytes, bypass);
  return bytes;
}

std::string TextOf(const std::vector<char>& state) {
  return std::string(state.data() + 32, static_cast<size_t>(Int32At(state, 28)));
}

const std::string kParams =
    "            <Param name=\"Quality\" val=\"0.000000\" />\n"
    "            <Param name=\"Slope\" val=\"50.000000\" />\n"
    "            <Param name=\"Gain\" val=\"-24.000000\" />\n";

TEST(HostStateValues, RewritesValuesAndKeepsSizesAndTheBypassFlagConsistent) {
  for (int32_t bypass : {0, 1}) {
    std::vector<char> state = State(Document(kParams), bypass);
    std::string error;
    // Gain shrinks from "-24.000000" to "3.500000", two characters less, so the size fields must
    // follow and the flag must move forward.
    ASSERT_TRUE(hoststate::SetValuesInState(&state, {{"Quality", 4.0}, {"Gain", 3.5}}, &error)) << error;
    const std::string text = TextOf(state);
    EXPECT_NE(text.find("<Param name=\"Quality\" val=\"4.000000\" />"), std::string::npos) << text;
    EXPECT_NE(text.find("<Param name=\"Gain\" val=\"3.500000\" />"), std::string::npos) << text;
    EXPECT_NE(text.find("<Param name=\"Slope\" val=\"50.000000\" />"), std::string::npos) << text;
    const int32_t length = Int32At(state, 28);
    EXPECT_EQ(Int32At(state, 20), 8 + length);
    EXPECT_EQ(Int32At(state, 4), 24 + length + length % 2);
    ASSERT_EQ(state.size(), static_cast<size_t>(32 + length + length % 2 + 4));
    EXPECT_EQ(Int32At(state, state.size() - 4), bypass);

    double value = 0.0;
    ASSERT_TRUE(hoststate::ReadValueFromState(state, "Quality", &value, &error)) << error;
    EXPECT_EQ(value, 4.0);
    ASSERT_TRUE(hoststate::ReadValueFromState(state, "Gain", &value, &error)) << error;
    EXPECT_EQ(value, 3.5);
  }
}

TEST(HostStateValues, PadByteFollowsTheLengthOfTheNewText) {
  // One more digit flips the text length between even and odd.
  std::vector<char> state = State(Document(kParams), 1);
  const int32_t before = Int32At(state, 28);
  std::string error;
  // "50.000000" has 9 characters and "100.000000" has 10, hence the growth by exactly one.
  ASSERT_TRUE(hoststate::SetValuesInState(&state, {{"Slope", 100.0}}, &error)) << error;
  const int32_t after = Int32At(state, 28);
  EXPECT_EQ(after, before + 1);
  EXPECT_EQ(state.size(), static_cast<size_t>(32 + after + after % 2 + 4));
  EXPECT_EQ(Int32At(state, state.size() - 4), 1);
}

TEST(HostStateValues, AMissingValueAttributeIsAdded) {
  std::vector<char> state = State(Document("            <Param name=\"Mix\" />\n"), 0);
  std::string error;
  ASSERT_TRUE(hoststate::SetValuesInState(&state, {{"Mix", 25.0}}, &error)) << error;
  EXPECT_NE(TextOf(state).find("<Param name=\"Mix\" val=\"25.000000\" />"), std::string::npos) << TextOf(state);
}

TEST(HostStateValues, RefusesWhatItCannotRewriteAndLeavesTheStateAsItWas) {
  const std::vector<char> good = State(Document(kParams), 0);
  std::vector<char> notAState(good);
  std::memcpy(notAState.data(), "JUNK", 4);
  // Keeps the 32 header bytes and 8 bytes of text, while the length field still announces the
  // whole text.
  std::vector<char> cutShort(good.begin(), good.begin() + 40);
  std::vector<char> damaged(good);
  damaged[28] = 0x7F;  // text length far beyond the data
  struct Case {
    const char* name;
    std::vector<char> state;
    std::vector<hoststate::StateValue> values;
  };
  // The first case pairs a valid change with an unknown name: the edit is all or nothing, so Slope
  // must not change either.
  const Case cases[] = {
      {"unknown parameter", good, {{"Slope", 60.0}, {"Nothing", 1.0}}},
      {"prefix of a title", good, {{"Slo", 1.0}}},
      {"not a state", notAState, {{"Slope", 60.0}}},
      {"cut short", cutShort, {{"Slope", 60.0}}},
      {"damaged length", damaged, {{"Slope", 60.0}}},
      {"empty", {}, {{"Slope", 60.0}}},
  };
  for (const Case& c : cases) {
    std::vector<char> state = c.state;
    std::string error;
    EXPECT_FALSE(hoststate::SetValuesInState(&state, c.values, &error)) << c.name;
    EXPECT_FALSE(error.empty()) << c.name;
    EXPECT_EQ(state, c.state) << c.name;
  }
}

TEST(HostStateValues, TheParameterListElementIsNotTakenForAParameter) {
  std::vector<char> state = State(Document("            <Param name=\"Slope\" val=\"50.000000\" />\n"), 0);
  double value = 0.0;
  std::string error;
  // "<Parameter>" begins with the same characters as "<Param", so a match on that prefix alone
  // would find the list element first.
  EXPECT_FALSE(hoststate::ReadValueFromState(state, "Parameter", &value, &error));
  EXPECT_TRUE(hoststate::ReadValueFromState(state, "Slope", &value, &error));
  EXPECT_EQ(value, 50.0);
}

}  // namespace
