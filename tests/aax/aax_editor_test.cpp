// The effect's editor as the AAX host tool shows it (the GUI face, a view container of the
// host's) against the VST3 host tool's (the view attached to a host window): at the same
// setting, scale and DPI both write the same picture, pixel for pixel. The pictures stay under
// the build folder.
#include <cairo.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "aax_bundle_support.h"

namespace {

namespace fs = std::filesystem;

struct Picture {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> pixels;
};

bool ReadPng(const std::string& path, Picture& picture) {
  cairo_surface_t* surface = cairo_image_surface_create_from_png(path.c_str());
  const bool ok = cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS;
  if (ok) {
    cairo_surface_flush(surface);
    picture.width = cairo_image_surface_get_width(surface);
    picture.height = cairo_image_surface_get_height(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    for (int y = 0; y < picture.height; ++y) {
      const auto* row = reinterpret_cast<const uint32_t*>(data + static_cast<size_t>(y) * stride);
      picture.pixels.insert(picture.pixels.end(), row, row + picture.width);
    }
  }
  cairo_surface_destroy(surface);
  return ok;
}

std::string Quoted(const std::string& text) { return "'" + text + "'"; }

struct EditorCase {
  const char* name;
  std::vector<std::string> options;
};

class AaxEditorPicture : public ::testing::TestWithParam<EditorCase> {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/aax_editor_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dataHome = pattern;
    setenv("XDG_DATA_HOME", dataHome.c_str(), 1);
    fs::create_directories(TEST_OUTPUT_DIR);
  }
  void TearDown() override {
    std::error_code ignored;
    fs::remove_all(dataHome, ignored);
  }
  // Runs a host tool's editor command into the file; its output on failure.
  bool RunEditor(const std::string& tool, const std::string& png, std::string& output) {
    std::string command = Quoted(tool) + " editor " + Quoted(png);
    for (const std::string& option : GetParam().options) command += " " + Quoted(option);
    int status = -1;
    output = aax_test::RunCommand(command + " 2>&1", status);
    return status == 0;
  }
  std::string dataHome;
};

// The pixels in which two pictures differ, and the first of them.
struct PictureDifference {
  size_t differing = 0;
  size_t first = 0;
};

PictureDifference Compare(const Picture& a, const Picture& b) {
  PictureDifference d;
  for (size_t i = 0; i < a.pixels.size(); ++i) {
    if (a.pixels[i] == b.pixels[i]) continue;
    if (d.differing++ == 0) d.first = i;
  }
  return d;
}

TEST_P(AaxEditorPicture, EqualsTheVst3EditorPixelForPixel) {
  const std::string base = std::string(TEST_OUTPUT_DIR) + "/" + GetParam().name;
  const std::string vst3Png = base + "-vst3.png";
  const std::string aaxPng = base + "-aax.png";
  // The tools take their pictures after a stretch of real time; on a heavily loaded machine
  // one of them can be taken before the editor has finished drawing, so a mismatch is
  // taken again once before it counts.
  PictureDifference difference;
  int width = 0;
  for (int attempt = 0; attempt < 2; ++attempt) {
    std::string output;
    ASSERT_TRUE(RunEditor(OMBREL_TEST_VST3_TOOL, vst3Png, output)) << output;
    ASSERT_TRUE(RunEditor(OMBREL_TEST_AAX_TOOL, aaxPng, output)) << output;
    Picture vst3;
    Picture aax;
    ASSERT_TRUE(ReadPng(vst3Png, vst3));
    ASSERT_TRUE(ReadPng(aaxPng, aax));
    ASSERT_GT(vst3.width, 0);
    ASSERT_EQ(aax.width, vst3.width);
    ASSERT_EQ(aax.height, vst3.height);
    width = aax.width;
    difference = Compare(aax, vst3);
    if (difference.differing == 0) break;
  }
  EXPECT_EQ(difference.differing, 0u)
      << "first at " << (difference.first % static_cast<size_t>(width)) << ","
      << (difference.first / static_cast<size_t>(width)) << " of " << aaxPng;
}

// A scale chosen from the plug-in menu, then at once a drag on the corner handle of the new
// layout: each tool's next input waits until the editor's new size has reached the window,
// so the drag resizes the rescaled editor (it never turns the Slope knob of the old layout)
// and every run of either tool writes the same picture.
TEST(AaxEditorRuns, AScaleFromTheMenuThenADragGiveOnePictureEveryTime) {
  constexpr int kRuns = 10;  // of each tool
  char pattern[] = "/tmp/aax_editor_runs_XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const std::string dataHome = pattern;
  fs::create_directories(TEST_OUTPUT_DIR);
  // The menu, its 50 % scale, then the handle at the corner of the half-size editor.
  const std::string input = " --click 14,14 --click 85,232 --drag 204,194:37,29";
  Picture first;
  std::string firstFile;
  for (int run = 0; run < 2 * kRuns; ++run) {
    const bool aax = run % 2 == 1;
    const std::string png = std::string(TEST_OUTPUT_DIR) + "/scale_then_drag_" + (aax ? "aax_" : "vst3_") +
                            std::to_string(run / 2) + ".png";
    SCOPED_TRACE(png);
    int status = -1;
    const std::string output = aax_test::RunCommand(
        "XDG_DATA_HOME=" + Quoted(dataHome) + " " + Quoted(aax ? OMBREL_TEST_AAX_TOOL : OMBREL_TEST_VST3_TOOL) +
            " editor " + Quoted(png) + input + " 2>&1",
        status);
    ASSERT_EQ(status, 0) << output;
    Picture picture;
    ASSERT_TRUE(ReadPng(png, picture));
    if (run == 0) {
      first = picture;
      firstFile = png;
      // Half of 420 x 400, then 37 x 29 larger by the drag (the editor keeps its proportions).
      EXPECT_EQ(picture.width, 241) << output;
      EXPECT_EQ(picture.height, 229) << output;
      continue;
    }
    ASSERT_EQ(picture.width, first.width) << output;
    ASSERT_EQ(picture.height, first.height) << output;
    const PictureDifference difference = Compare(picture, first);
    EXPECT_EQ(difference.differing, 0u) << "differs from " << firstFile << " first at "
                                        << (difference.first % static_cast<size_t>(first.width)) << ","
                                        << (difference.first / static_cast<size_t>(first.width));
  }
  std::error_code ignored;
  fs::remove_all(dataHome, ignored);
}

INSTANTIATE_TEST_SUITE_P(
    Settings, AaxEditorPicture,
    ::testing::Values(EditorCase{"default_scale1", {}},
                      EditorCase{"slope_mode_scale2", {"--set", "GUI Scale=2", "--set", "Slope=75", "--set", "Channel Mode=Mid"}},
                      EditorCase{"clip_off_scale1_5", {"--set", "GUI Scale=1.5", "--set", "Clip Protection=Off"}},
                      EditorCase{"dragged_slope", {"--drag", "211,259:0,-40"}},
                      EditorCase{"scale2_dpi192", {"--scale", "2", "--dpi", "192"}}),
    [](const ::testing::TestParamInfo<EditorCase>& info) { return std::string(info.param.name); });

}  // namespace
