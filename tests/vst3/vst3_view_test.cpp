// The editor view as a host sees it before any window exists: creation, platform types,
// sizes and their limits, content scale, key translation and resize requests to the frame.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "framework/VST3/IPluginVST3View.h"
#include "pluginterfaces/gui/iplugview.h"
#include "pluginterfaces/gui/iplugviewcontentscalesupport.h"
#include "vst3_test_host.h"

namespace {

using namespace Steinberg;
using vst3_test::PluginOptions;
using vst3_test::Session;

// A frame that records the sizes the plug-in asks for and answers the view's onSize.
class RecordingFrame : public IPlugFrame {
 public:
  tresult PLUGIN_API resizeView(IPlugView* view, ViewRect* newSize) override {
    requests.push_back(*newSize);
    // Answers from within the request, so the view has received its new size before resizeView
    // returns.
    if (view) view->onSize(newSize);
    return kResultTrue;
  }
  tresult PLUGIN_API queryInterface(const TUID iid, void** obj) override {
    // The macro returns from the function on a match, so the lines after both checks run only for
    // an unknown interface.
    QUERY_INTERFACE(iid, obj, FUnknown::iid, IPlugFrame)
    QUERY_INTERFACE(iid, obj, IPlugFrame::iid, IPlugFrame)
    *obj = nullptr;
    return kNoInterface;
  }
  // The frame lives on the test's stack, so the counts are constant and release never deletes it.
  uint32 PLUGIN_API addRef() override { return 1; }
  uint32 PLUGIN_API release() override { return 1; }

  std::vector<ViewRect> requests;
};

// The plug-in's reference count, read without changing it.
uint32 RefCount(vst3_test::Vst3TestPlugin& plugin) {
  // release returns the count that it leaves, which is the count from before this addRef.
  plugin.addRef();
  return plugin.release();
}

PluginOptions WithoutUI() {
  PluginOptions options;
  options.hasUI = false;
  return options;
}

// The name must match "editor" exactly, including case and length. Each view holds one reference
// to the plug-in, so two views raise its count by 2 and releasing both brings it back.
TEST(Vst3ViewTest, CreateViewAnswersForTheEditorOnly) {
  Session session;
  session.Initialize();
  const uint32 before = RefCount(session.plugin());
  for (const char* name : {"Editor", "editor ", "", "view"}) {
    EXPECT_EQ(session.controller()->createView(name), nullptr) << name;
  }
  EXPECT_EQ(session.controller()->createView(nullptr), nullptr);
  // A refused name must not leave a reference behind, or the plug-in would never be destroyed.
  EXPECT_EQ(RefCount(session.plugin()), before);

  IPlugView* first = session.controller()->createView("editor");
  IPlugView* second = session.controller()->createView("editor");
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_NE(first, second);
  EXPECT_EQ(RefCount(session.plugin()), before + 2);
  // The view created last becomes the current one. Releasing it leaves no current view, even
  // though the first still exists.
  EXPECT_EQ(static_cast<IPlugView*>(session.plugin().GetCurrentView()), second);
  EXPECT_EQ(second->release(), 0u);
  // The destroyed view is no longer the plug-in's current view.
  EXPECT_EQ(session.plugin().GetCurrentView(), nullptr);
  EXPECT_EQ(first->release(), 0u);
  EXPECT_EQ(RefCount(session.plugin()), before);
}

TEST(Vst3ViewTest, PlatformTypes) {
  const struct {
    bool hasUI;
    const char* type;
    tresult expected;
  } cases[] = {
      {true, kPlatformTypeHWND, kResultTrue},  {true, kPlatformTypeX11EmbedWindowID, kResultFalse},
      {true, kPlatformTypeNSView, kResultFalse}, {true, "hwnd", kResultFalse},
      {true, nullptr, kResultFalse},           {false, kPlatformTypeHWND, kResultFalse},
  };
  for (const auto& c : cases) {
    PluginOptions options;
    options.hasUI = c.hasUI;
    Session session(options);
    session.Initialize();
    IPlugView* view = session.controller()->createView("editor");
    // A view is created even without a UI; the refusal comes only when the platform type is asked
    // for.
    ASSERT_NE(view, nullptr);
    // A null type is replaced in the message, because streaming a null character pointer is
    // undefined behaviour.
    EXPECT_EQ(view->isPlatformTypeSupported(c.type), c.expected) << (c.type ? c.type : "null");
    view->release();
  }
}

TEST(Vst3ViewTest, WithoutAUIEveryAttachmentIsRefused) {
  Session session(WithoutUI());
  session.Initialize();
  IPlugView* view = session.controller()->createView("editor");
  // Only the address is used, as a non-null parent; it is no window, which is fine as the
  // attachment is expected to be refused.
  int parent = 0;
  EXPECT_EQ(view->attached(&parent, kPlatformTypeHWND), kResultFalse);
  ViewRect size;
  EXPECT_EQ(view->getSize(&size), kResultFalse);
  EXPECT_EQ(view->canResize(), kResultFalse);
  // Closing is accepted although nothing was ever attached.
  EXPECT_EQ(view->removed(), kResultOk);
  view->release();
}

TEST(Vst3ViewTest, SizeAndResizability) {
  for (bool mayResize : {false, true}) {
    PluginOptions options;
    options.hostMayResize = mayResize;
    Session session(options);
    session.Initialize();
    IPlugView* view = session.controller()->createView("editor");
    // Starts with values that differ from the expected ones, so the checks show that getSize
    // writes all four sides.
    ViewRect size(5, 5, 6, 6);
    ASSERT_EQ(view->getSize(&size), kResultOk);
    EXPECT_EQ(size.left, 0);
    EXPECT_EQ(size.top, 0);
    EXPECT_EQ(size.right, 420);
    EXPECT_EQ(size.bottom, 400);
    EXPECT_EQ(view->getSize(nullptr), kInvalidArgument);
    EXPECT_EQ(view->canResize(), mayResize ? kResultTrue : kResultFalse);
    view->release();
  }
}

// Left and top stay fixed while width is held to 210..840 and height to 200..800, each on its own.
// For {10, 10, 110, 110} the width of 100 becomes 210 and the height of 100 becomes 200, giving
// right 220 and bottom 210. The answer is kResultTrue whether or not anything was corrected.
TEST(Vst3ViewTest, SizeConstraintCorrectsTheRectangle) {
  const struct {
    ViewRect in;
    ViewRect out;
  } cases[] = {
      {{10, 10, 110, 110}, {10, 10, 220, 210}},   // too small: the minimum
      {{0, 0, 500, 500}, {0, 0, 500, 500}},       // fits: unchanged
      {{0, 0, 2000, 50}, {0, 0, 840, 200}},       // too wide and too low
      {{-20, 30, 190, 830}, {-20, 30, 190, 830}}, // exactly the limits
      {{100, 100, 50, 50}, {100, 100, 310, 300}}, // inverted: the minimum from left, top
  };
  Session session;
  session.Initialize();
  IPlugView* view = session.controller()->createView("editor");
  for (const auto& c : cases) {
    ViewRect rect = c.in;
    EXPECT_EQ(view->checkSizeConstraint(&rect), kResultTrue);
    EXPECT_EQ(rect.left, c.out.left);
    EXPECT_EQ(rect.top, c.out.top);
    EXPECT_EQ(rect.right, c.out.right) << c.in.right;
    EXPECT_EQ(rect.bottom, c.out.bottom) << c.in.bottom;
  }
  EXPECT_EQ(view->checkSizeConstraint(nullptr), kInvalidArgument);
  view->release();
}

TEST(Vst3ViewTest, OnSizeKeepsTheRectangle) {
  Session session;
  session.Initialize();
  IPlugView* view = session.controller()->createView("editor");
  ViewRect rect(1, 2, 301, 202);
  EXPECT_EQ(view->onSize(&rect), kResultOk);
  // A null rectangle is accepted and ignored; the checks below come after it, so they also show
  // that the stored size survives.
  EXPECT_EQ(view->onSize(nullptr), kResultOk);
  // IPlugView has no access to the stored rectangle, so it is read through the framework's own
  // view class.
  auto* own = static_cast<plugfw::IPluginVST3ViewBase*>(session.plugin().GetCurrentView());
  EXPECT_EQ(own->getRect().right, 301);
  EXPECT_EQ(own->getRect().bottom, 202);
  view->release();
}

TEST(Vst3ViewTest, ContentScaleBeforeOpeningChangesNothing) {
  Session session;
  session.Initialize();
  IPlugView* view = session.controller()->createView("editor");
  IPlugViewContentScaleSupport* scale = nullptr;
  ASSERT_EQ(view->queryInterface(IPlugViewContentScaleSupport::iid,
                                 reinterpret_cast<void**>(&scale)),
            kResultOk);
  ASSERT_NE(scale, nullptr);
  EXPECT_EQ(scale->setContentScaleFactor(2.f), kResultOk);
  // No graphics exist before the editor is opened, and setting the scale must not create them.
  EXPECT_EQ(session.plugin().GetGraphics(), nullptr);
  ViewRect size;
  view->getSize(&size);
  EXPECT_EQ(size.right, 420);
  // A factor has to be finite and above zero; each of these breaks that in a different way.
  for (float bad : {0.f, -1.f, std::numeric_limits<float>::quiet_NaN(),
                    std::numeric_limits<float>::infinity()}) {
    EXPECT_EQ(scale->setContentScaleFactor(bad), kInvalidArgument) << bad;
  }
  // queryInterface added a reference to the view, so this one must go first for the last release
  // to reach 0.
  scale->release();
  EXPECT_EQ(view->release(), 0u);
}

TEST(Vst3ViewTest, ResizeRequestsGoThroughTheFrameOnlyForANewSize) {
  Session session;
  session.Initialize();
  IPlugView* view = session.controller()->createView("editor");
  RecordingFrame frame;
  view->setFrame(&frame);
  // 420 by 400 is already the editor's size, so the call succeeds without asking the frame.
  EXPECT_TRUE(session.plugin().ResizeHostView(420, 400));
  EXPECT_TRUE(frame.requests.empty());
  // The request passes through the frame, whose resizeView calls onSize on the view; getSize then
  // reports the new size.
  EXPECT_TRUE(session.plugin().ResizeHostView(840, 800));
  ASSERT_EQ(frame.requests.size(), 1u);
  EXPECT_EQ(frame.requests[0].right, 840);
  EXPECT_EQ(frame.requests[0].bottom, 800);
  ViewRect size;
  view->getSize(&size);
  EXPECT_EQ(size.right, 840);
  EXPECT_EQ(size.bottom, 800);
  view->setFrame(nullptr);
  // Without a frame the size is still kept.
  EXPECT_TRUE(session.plugin().ResizeHostView(500, 450));
  // Still 1: the detached frame was not asked again.
  EXPECT_EQ(frame.requests.size(), 1u);
  EXPECT_EQ(session.plugin().GetEditorWidth(), 500);
  view->release();
  // Without a view at all, likewise.
  EXPECT_TRUE(session.plugin().ResizeHostView(600, 450));
  EXPECT_EQ(session.plugin().GetEditorWidth(), 600);
}

TEST(Vst3ViewTest, WithoutAUIResizeRequestsDoNothing) {
  Session session(WithoutUI());
  session.Initialize();
  IPlugView* view = session.controller()->createView("editor");
  RecordingFrame frame;
  view->setFrame(&frame);
  const int width = session.plugin().GetEditorWidth();
  // The width differs from the current one, so an empty request list cannot be explained by an
  // unchanged size. The call still answers true.
  EXPECT_TRUE(session.plugin().ResizeHostView(width + 100, 300));
  EXPECT_TRUE(frame.requests.empty());
  EXPECT_EQ(session.plugin().GetEditorWidth(), width);
  view->release();
}

// The view was never attached, so there is no editor to take the input, and kResultFalse leaves
// each event to the host.
TEST(Vst3ViewTest, KeysWhileTheEditorIsClosedAreNotHandled) {
  Session session;
  session.Initialize();
  IPlugView* view = session.controller()->createView("editor");
  EXPECT_EQ(view->onKeyDown('a', 0, 0), kResultFalse);
  EXPECT_EQ(view->onKeyUp('a', 0, 0), kResultFalse);
  EXPECT_EQ(view->onWheel(1.f), kResultFalse);
  EXPECT_EQ(view->onFocus(true), kResultFalse);
  view->release();
}

// Codes from 128 up stand for characters: 128 is subtracted and 48 added, so 128 gives 48 and 200
// gives 120. Lower codes are mapped key by key, and several may share a result, as 8 and 16 both
// give 34. Codes without a counterpart, negative ones included, give 0.
TEST(Vst3ViewTest, KeyCodesBecomeVirtualKeys) {
  const struct {
    int code;
    int vk;
  } cases[] = {{1, 8},   {2, 9},    {4, 13},   {6, 27},   {7, 32},   {8, 34},   {11, 37},
               {14, 40}, {15, 33},  {16, 34},  {19, 13},  {22, 46},  {24, 96},  {33, 105},
               {34, 106}, {39, 111}, {40, 112}, {51, 123}, {52, 144}, {53, 145}, {54, 16},
               {55, 17}, {56, 18},   {58, 0},   {127, 0},  {-3, 0},   {128, 48}, {200, 120}};
  for (const auto& c : cases) {
    EXPECT_EQ(plugfw::MapVST3KeyCodeToVirtualKey(c.code, 0), c.vk) << c.code;
  }
}

// The modifier bits are 1 for shift, 2 for alt and 4 for control. In the virtual character row the
// code is 128 + 65 - 48 = 145, which maps back to 145 - 128 + 48 = 65, the letter A, and also
// supplies the text. A key code still decides the key when the character is outside ASCII.
TEST(Vst3ViewTest, KeyEventsBecomeKeyPresses) {
  const struct {
    char16 character;
    int16 code;
    int16 modifiers;
    int vk;
    const char* text;
    bool shift, alt, control;
  } cases[] = {
      {0, 40, 0, 112, "", false, false, false},        // F1
      {0, 7, 0, 32, " ", false, false, false},         // space without a character
      {0, 7, 1 | 4, 32, " ", true, false, true},       // with shift and control
      {0, 2, 2, 9, "", false, true, false},            // tab with alt
      {0, 128 + 65 - 48, 0, 65 + 0, "A", false, false, false},  // a virtual character code
      {0x00E9, 0, 0, -2, "", false, false, false},     // outside ASCII: no text
      {0x20AC, 11, 0, 37, "", false, false, false},    // with a key code: that key
  };
  for (const auto& c : cases) {
    const plugfw::IKeyPress key = plugfw::MakeKeyPressFromVST3Key(c.character, c.code, c.modifiers);
    // -2 marks a row whose virtual key is not checked; its text and modifiers still are.
    if (c.vk != -2) {
      EXPECT_EQ(key.vk, c.vk) << c.code;
    }
    EXPECT_STREQ(key.utf8, c.text) << c.code;
    EXPECT_EQ(key.shift, c.shift) << c.code;
    EXPECT_EQ(key.alt, c.alt) << c.code;
    EXPECT_EQ(key.control, c.control) << c.code;
  }
}

}  // namespace
