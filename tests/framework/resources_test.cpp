/*
 * Checks the two steps from a resource name to its bytes. LocateResource turns a name and a type
 * into either a file path or the quoted name of a resource in the module, and LoadModuleResource
 * takes such a quoted name and returns a pointer and a size. Both are given the module that holds
 * these tests, so they search the resources linked into it. Results are preset to marker values,
 * which shows that a failed call leaves them alone.
 */
#include <cstring>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "framework/Resources.h"
#include "TestSupport.h"
#include "platform_test.h"

namespace plugfw {
namespace {

using plugfw_test::TempFolder;

// The function passes its own address, which lies in the module wanted, so no module name is
// needed.
HMODULE ThisModule() { return platform_test::ModuleOf(reinterpret_cast<const void*>(&ThisModule)); }

TEST(LocateResource, FindsResourcesByNameInAnyCase) {
  struct Case {
    const char* name;
    const char* type;
  };
  const Case cases[] = {{"knob.png", "png"}, {"KNOB.PNG", "PNG"}, {"Knob.Png", "Png"}};
  for (const Case& c : cases) {
    TextBuffer result;
    EXPECT_EQ(LocateResource(c.name, c.type, result, nullptr, ThisModule(), nullptr),
              kResourceInModule)
        << c.name;
    EXPECT_STREQ(result.Get(), "\"knob.png\"");
  }
}

TEST(LocateResource, ExistingFileGivesItsPath) {
  TempFolder folder;
  const std::string path = folder.Path() + platform::kPathSeparator + "Knob.png";
  // The temporary stream is destroyed at the end of this statement, so the file is closed before
  // the lookup.
  std::ofstream(path) << "file";
  TextBuffer result;
  EXPECT_EQ(LocateResource(path.c_str(), "png", result, nullptr, ThisModule(), nullptr),
            kResourceFile);
  EXPECT_EQ(std::string(result.Get()), path);
}

TEST(LocateResource, UnknownNamesAreNotFound) {
  const char* names[] = {"missing.png", "knob.png.png", "found: knob.png", "\"knob.png\"", "",
                         nullptr};
  for (const char* name : names) {
    TextBuffer result("unchanged");
    EXPECT_EQ(LocateResource(name, "png", result, nullptr, ThisModule(), nullptr),
              kResourceNotFound)
        << (name ? name : "(null)");
    EXPECT_STREQ(result.Get(), "unchanged");
  }
  TextBuffer result("unchanged");
  // The type takes part in the match: the name exists as png, yet asking for ttf finds nothing.
  EXPECT_EQ(LocateResource("knob.png", "ttf", result, nullptr, ThisModule(), nullptr),
            kResourceNotFound);
}

TEST(LoadModuleResource, ReturnsTheBytesOfResourcesOfEightBytesOrMore) {
  std::ifstream file(std::string(OMBREL_TEST_RESOURCES) + "/knob.png", std::ios::binary);
  const std::string expected((std::istreambuf_iterator<char>(file)),
                             std::istreambuf_iterator<char>());
  // A shorter file would make the load below return null, so this separates a bad fixture from a
  // failed load.
  ASSERT_GE(expected.size(), 8u);

  int size = -1;
  const void* data = LoadModuleResource("\"knob.png\"", "png", &size, ThisModule());
  ASSERT_NE(data, nullptr);
  ASSERT_EQ(size, static_cast<int>(expected.size()));
  EXPECT_EQ(std::memcmp(data, expected.data(), expected.size()), 0);
}

TEST(LoadModuleResource, ShortOrMissingResourcesGiveNull) {
  struct Case {
    const char* name;
    const char* type;
  };
  // The last case names a resource that exists under another type.
  const Case cases[] = {
      {"\"TINY.DAT\"", "dat"}, {"\"MISSING.PNG\"", "png"}, {"\"KNOB.PNG\"", "ttf"}};
  for (const Case& c : cases) {
    int size = -1;
    EXPECT_EQ(LoadModuleResource(c.name, c.type, &size, ThisModule()), nullptr) << c.name;
    EXPECT_EQ(size, -1);
  }
}

}  // namespace
}  // namespace plugfw
