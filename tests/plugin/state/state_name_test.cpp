// The preset name a state carries: whatever bytes a state holds in it, the plug-in takes a
// name it writes back in a state it accepts again, and that state saves to the same bytes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "state_test_plugin.h"
#include "state_test_support.h"
#include "tests/support/state_texts.h"

namespace state_test {
namespace {

const std::string kReplacement = "\xEF\xBF\xBD";

// A block with the given "<Preset" attributes (as written) and the given declaration.
std::vector<uint8_t> BlockWithName(const std::string& attributes,
                                   const std::string& declaration = "<?xml version=\"1.0\" ?>") {
  StateTestPlugin plugin;
  plugfw::StateChunk chunk;
  plugin.SerializeState(chunk);
  std::string text = state_texts::TextOf(BytesOf(chunk));
  text = text.substr(text.find("?>") + 2);
  return BlockAround(declaration + state_texts::WithPresetAttributes(text, attributes));
}

std::vector<uint8_t> Saved(const StateTestPlugin& plugin) {
  plugfw::StateChunk chunk;
  EXPECT_TRUE(plugin.SerializeState(chunk));
  return BytesOf(chunk);
}

// The state the plug-in saves after taking `bytes` loads into a fresh plug-in with the same
// name, compares equal there, and saves again to the same bytes.
void ExpectSavedStateIsAFixedPoint(const std::vector<uint8_t>& bytes, const std::string& name) {
  StateTestPlugin first;
  ASSERT_EQ(first.UnserializeState(ChunkOf(bytes), 0), static_cast<int>(bytes.size()));
  EXPECT_EQ(std::string(first.GetPresetName(0)), name);
  const std::vector<uint8_t> saved = Saved(first);
  StateTestPlugin second;
  ASSERT_EQ(second.UnserializeState(ChunkOf(saved), 0), static_cast<int>(saved.size()));
  EXPECT_EQ(std::string(second.GetPresetName(0)), name);
  EXPECT_FALSE(second.ReadSerializedState(ChunkOf(saved), 0).changes);
  EXPECT_EQ(Saved(second), saved);
}

TEST(StateName, EveryNameAStateCarriesIsSavedInAStateThatLoadsBackTheSame) {
  TempDataHome home;
  ASSERT_FALSE(home.Path().empty());
  const std::string longName = state_texts::Repeated("\xC3\xA9", 200);
  const struct {
    const char* what;
    std::vector<uint8_t> bytes;
    std::string name;
  } cases[] = {
      {"unquoted, ending in a lead byte", BlockWithName("name=Ab\xC3"), "Ab" + kReplacement},
      {"unquoted, ending in a four-byte lead", BlockWithName("name=Ab\xF0"), "Ab" + kReplacement},
      {"unquoted, a lead byte and one continuation", BlockWithName("name=Ab\xE2\x82"), "Ab" + kReplacement},
      {"unquoted, valid", BlockWithName("name=Caf\xC3\xA9"), "Caf\xC3\xA9"},
      {"a stray continuation byte", BlockWithName("name=\"a\x80z\""), "a" + kReplacement + "z"},
      {"bytes never in UTF-8", BlockWithName("name=\"a\xFF\xFE\xC0\xC1z\""),
       "a" + kReplacement + kReplacement + kReplacement + kReplacement + "z"},
      {"an overlong slash", BlockWithName("name=\"a\xE0\x80\xAFz\""),
       "a" + kReplacement + kReplacement + kReplacement + "z"},
      {"a surrogate as bytes", BlockWithName("name=\"a\xED\xA0\x80z\""),
       "a" + kReplacement + kReplacement + kReplacement + "z"},
      {"a surrogate as a reference", BlockWithName("name=\"a&#xD800;z\""),
       "a" + kReplacement + kReplacement + kReplacement + "z"},
      {"past U+10FFFF as a reference", BlockWithName("name=\"a&#x110000;z\""),
       "a" + kReplacement + kReplacement + kReplacement + kReplacement + "z"},
      {"Latin-1 under a Latin-1 declaration",
       BlockWithName("name=\"Caf\xE9\"", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\" ?>"),
       "Caf" + kReplacement},
      {"Latin-1 without a declaration", BlockWithName("name=\"Caf\xE9\"", ""), "Caf" + kReplacement},
      {"a reference under a Latin-1 declaration",
       BlockWithName("name=\"Caf&#xE9;\"", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\" ?>"),
       "Caf" + kReplacement},
      {"a character reference", BlockWithName("name=\"&#x41;&#66;\""), "AB"},
      {"an escaped reference", BlockWithName("name=\"&amp;#x41;\""), "&#x41;"},
      {"an escaped reference start at the end", BlockWithName("name=\"x&amp;#x\""), "x&#x"},
      {"control characters", BlockWithName("name=\"a&#x9;b&#xA;c&#xD;d&#x1;\""), "a\tb\nc\rd\x01"},
      {"a NUL reference ends the name", BlockWithName("name=\"ab&#x0;cd\""), "ab"},
      {"markup characters", BlockWithName("name=\"&lt;&gt;&amp;&apos;&quot;\""), "<>&'\""},
      {"single quotes", BlockWithName("name='say \"hi\"'"), "say \"hi\""},
      {"a byte-order mark inside", BlockWithName("name=\"a\xEF\xBB\xBFz\""), "a\xEF\xBB\xBFz"},
      {"longer than the name field", BlockWithName("name=\"" + longName + "\""),
       state_texts::Repeated("\xC3\xA9", 127)},
      {"past the name field, ending invalid", BlockWithName("name=" + std::string(254, 'a') + "\xC3"),
       std::string(254, 'a')},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ExpectSavedStateIsAFixedPoint(c.bytes, c.name);
  }
}

// Names the plug-in holds (typed by a user, or set by a host) come back exactly, the
// printer's pass-through of "&#x" included.
TEST(StateName, NamesThePlugInHoldsComeBackExactly) {
  TempDataHome home;
  for (const std::string name : {"&#x41;", "&#x26;", "x&#x", "&#", "&#X41;", "a<b>c&d\"e'f", "tab\there",
                                 "line\nbreak", "\xE6\x97\xA5\xE6\x9C\xAC", "\xF0\x9F\x8E\x9B", " spaced "}) {
    SCOPED_TRACE(name);
    StateTestPlugin plugin;
    plugin.GetPreset(0)->SetName(name.c_str());
    const std::vector<uint8_t> saved = Saved(plugin);
    ExpectSavedStateIsAFixedPoint(saved, name);
    StateTestPlugin loaded;
    loaded.UnserializeState(ChunkOf(saved), 0);
    EXPECT_EQ(Saved(loaded), saved);
  }
}

// A name that reached the slot without passing the reader is written as valid UTF-8 too, so
// no save holds a text that does not parse back.
TEST(StateName, ANameHeldThatIsNotUtf8IsSavedValid) {
  TempDataHome home;
  StateTestPlugin plugin;
  plugin.GetPreset(0)->SetName("Ab\xC3");
  ExpectSavedStateIsAFixedPoint(Saved(plugin), "Ab" + kReplacement);
}

}  // namespace
}  // namespace state_test
