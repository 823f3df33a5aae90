// Knob, slider, switch and button behaviour and the text controls, driven by pointer
// events dispatched through the graphics object.
#include <gtest/gtest.h>

#include <cmath>

#include "controls/IControlBases.h"
#include "controls/ITextControls.h"
#include "controls_test_support.h"
#include "framework/IParam.h"

namespace gfxtest {
namespace {

using plugfw::IParam;

// These tests drive knobs, sliders, switches, buttons and text controls through pointer events and
// check the resulting value, text and delegate log. A test hands ControlsEditor a layout lambda
// that builds the control and keeps a raw pointer to it. The constructor runs that lambda before
// it returns, so the pointer is set when the test starts to press and drag. The four small
// subclasses only supply an empty Draw so that the base behaviour can be exercised without
// painting. Table tests build a new editor for each case, so no value or log entry carries over.
class TestKnob : public IKnobControlBase {
 public:
  using IKnobControlBase::IKnobControlBase;
  void Draw(IGfx&) override {}
};

class TestSlider : public ISliderControlBase {
 public:
  using ISliderControlBase::ISliderControlBase;
  void Draw(IGfx&) override {}
};

class TestSwitch : public ISwitchControlBase {
 public:
  using ISwitchControlBase::ISwitchControlBase;
  void Draw(IGfx&) override {}
};

class TestButton : public IButtonControlBase {
 public:
  using IButtonControlBase::IButtonControlBase;
  void Draw(IGfx&) override {}
};

// Parameter 3 of the test delegate becomes an integer 0..10 with the stepped flag.
void MakeStepped(TestDelegate& delegate, int lo = 0, int hi = 10) {
  // The parameter starts at lo, which is also its minimum, so its normalized value begins at 0.
  delegate.GetParam(3)->InitInt("Steps", lo, lo, hi, "", plugfw::kFlagStepped);
}

TEST(KnobControlBaseTest, DragDistanceForTheFullRangeFollowsGearingAndFineModifiers) {
  struct Case {
    const char* name;
    IMouseModifiers mod;
    float dY;
    double expected;
  };
  // The knob is 54 units high with gearing 4, so 54 × 4 = 216 units of upward movement cover the
  // full range. A fine modifier makes that 2160, which is why 1080 units with control give 0.5.
  // Upward movement has a negative dY and raises the value.
  const Case cases[] = {
      {"full range", IMouseModifiers(true), -216.f, 1.0},
      {"half range", IMouseModifiers(true), -108.f, 0.5},
      {"shift is ten times finer", Shift(), -216.f, 0.1},
      {"control is ten times finer", Control(), -1080.f, 0.5},
      {"control full range", Control(), -2160.f, 1.0},
      {"down from 0 stays at 0", IMouseModifiers(true), 50.f, 0.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestKnob* knob = nullptr;
    ControlsEditor editor([&](IGfx& g) {
      knob = new TestKnob(IRect(10, 10, 64, 64), 0, kVertical, 4.0);
      g.AttachControl(knob);
    });
    knob->SetValue(0.0);
    editor.Press(30, 30, c.mod);
    // Many small movements add up to the same value as one.
    for (int i = 0; i < 8; ++i) editor.Drag(30, 30, 0.f, c.dY / 8.f, c.mod);
    // The tolerance leaves room for the rounding of eight float movements added together.
    EXPECT_NEAR(knob->GetValue(), c.expected, 1e-6);
    editor.Release(30, 30, c.mod);
    EXPECT_TRUE(editor.delegate.AllGesturesClosed());
    // The log is emptied once the editor is open, so this entry and the next can only come from
    // the steps above.
    EXPECT_TRUE(editor.Logged("cursor hide lock"));
    EXPECT_TRUE(editor.Logged("cursor show lock"));
    EXPECT_FALSE(knob->GetMouseDown());
  }
}

TEST(KnobControlBaseTest, HorizontalDragAndNoDeadZoneBeyondTheEnd) {
  TestKnob* knob = nullptr;
  ControlsEditor editor([&](IGfx& g) {
    knob = new TestKnob(IRect(0, 0, 100, 20), 1, kHorizontal, 2.0);
    g.AttachControl(knob);
  });
  knob->SetValue(0.5);
  editor.Press(50, 10);
  // With gearing 2 the full range takes 100 × 2 = 200 units, so 400 units would carry the value
  // from 0.5 to 2.5.
  editor.Drag(50, 10, 400.f, 0.f);  // far beyond the end
  EXPECT_DOUBLE_EQ(knob->GetValue(), 1.0);
  // The accumulated drag value is held at 1 as well, not just the visible one. If it kept 2.5, the
  // way back would first have to use up the excess.
  EXPECT_DOUBLE_EQ(knob->GetDragValue(), 1.0);
  editor.Drag(50, 10, -20.f, 0.f);  // back at once
  // 20 of 200 units is 0.1, taken off the held 1.0.
  EXPECT_NEAR(knob->GetValue(), 0.9, 1e-9);
  EXPECT_NEAR(editor.delegate.GetParam(1)->Value(), 90.0, 1e-6);
  editor.Release(50, 10);
  // The gesture on parameter 1 must end last, after its value changes.
  EXPECT_EQ(editor.delegate.log.back(), "end 1");
  EXPECT_TRUE(editor.delegate.AllGesturesClosed());
  EXPECT_FALSE(editor.delegate.valueOutsideGesture);
}

TEST(KnobControlBaseTest, SteppedParametersSnapDownFromZero) {
  struct Case {
    int lo, hi;
    float dY;  // over a 100-unit rectangle with gearing 1
    double expected;
  };
  const Case cases[] = {
      {0, 10, -37.f, 0.3},   // 3.7 snapped to 3
      {0, 10, -99.f, 0.9},
      {0, 10, -100.f, 1.0},
      {1, 11, -37.f, 0.3},   // real 4.7 snapped to 4 → (4 − 1) / 10
      {-5, 5, -37.f, 0.4},   // real −1.3: fmod keeps the sign, so −1 → (−1 + 5) / 10
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.lo << ".." << c.hi << " dY " << c.dY);
    TestKnob* knob = nullptr;
    ControlsEditor editor([&](IGfx& g) {
      // This runs while the editor is still inside its own constructor. The delegate is a fully
      // built member by then, so using it here is valid. The parameter is set up before the knob
      // that is bound to it exists.
      MakeStepped(editor.delegate, c.lo, c.hi);
      knob = new TestKnob(IRect(0, 0, 20, 100), 3, kVertical, 1.0);
      g.AttachControl(knob);
    });
    knob->SetValue(0.0);
    editor.Press(10, 50);
    editor.Drag(10, 50, 0.f, c.dY);
    const double range = c.hi - c.lo;
    const double real = c.lo + range * (-c.dY / 100.0);
    // The formula works out the snapped value in real units and normalizes it again, while the
    // literal in the next check pins the same result by hand. For 1..11 and 37 units, real is 4.7,
    // the fraction 0.7 is dropped and (4 − 1) / 10 gives 0.3.
    EXPECT_NEAR(knob->GetValue(), (real - std::fmod(real, 1.0) - c.lo) / range, 1e-9);
    EXPECT_NEAR(knob->GetValue(), c.expected, 1e-9);
    // The value shows 0.3 while the drag value stays at 0.37. Keeping the remainder lets movements
    // smaller than a step add up to the next one; snapping it too would lose them.
    EXPECT_NEAR(knob->GetDragValue(), -c.dY / 100.0, 1e-6);  // kept unsnapped
    editor.Release(10, 50);
  }
}

TEST(KnobControlBaseTest, WheelStepsByHundredthsThousandthsOrOneParameterStep) {
  TestKnob* plain = nullptr;
  TestKnob* stepped = nullptr;
  ControlsEditor editor([&](IGfx& g) {
    MakeStepped(editor.delegate);
    plain = new TestKnob(IRect(0, 0, 50, 50), 0);
    stepped = new TestKnob(IRect(100, 0, 150, 50), 3);
    g.AttachControl(plain);
    g.AttachControl(stepped);
  });
  plain->SetValue(0.5);
  editor.Wheel(25, 25, 1.f);
  EXPECT_NEAR(plain->GetValue(), 0.51, 1e-9);
  // The third flag is shift: three notches down at a thousandth each take 0.510 to 0.507.
  editor.Wheel(25, 25, -3.f, IMouseModifiers(false, false, true));
  EXPECT_NEAR(plain->GetValue(), 0.507, 1e-9);
  // The fourth flag is control, which uses the same thousandth step.
  editor.Wheel(25, 25, 1.f, IMouseModifiers(false, false, false, true));
  EXPECT_NEAR(plain->GetValue(), 0.508, 1e-9);

  stepped->SetValue(0.3);
  // The range 0..10 has ten steps, so a notch moves the normalized value by 0.1 instead of 0.01.
  editor.Wheel(125, 25, 1.f);
  EXPECT_NEAR(stepped->GetValue(), 0.4, 1e-9);
  editor.Wheel(125, 25, -1.f);
  editor.Wheel(125, 25, -1.f);
  EXPECT_NEAR(stepped->GetValue(), 0.2, 1e-9);
  stepped->SetValue(1.0);
  editor.Wheel(125, 25, 1.f);  // held at the top
  EXPECT_NEAR(stepped->GetValue(), 1.0, 1e-9);
  EXPECT_TRUE(editor.delegate.AllGesturesClosed());
}

TEST(SliderControlBaseTest, PressJumpsToThePointerThenDragAccumulates) {
  TestSlider* slider = nullptr;
  ControlsEditor editor([&](IGfx& g) {
    slider = new TestSlider(IRect(0, 0, 200, 20), 0, kHorizontal, 1.0, 10.f);
    g.AttachControl(slider);
  });
  EXPECT_EQ(slider->GetTrackBounds(), IRect(0, 0, 200, 20));
  // The track is 200 units wide and starts at 0, so a press at 50 gives 50 / 200 = 0.25.
  editor.Press(50, 10);
  EXPECT_NEAR(slider->GetValue(), 0.25, 1e-3);
  // The movement of 20 units adds 20 / 200 = 0.1. The pointer position 60 alone would give 0.30,
  // so 0.35 shows that the drag adds movement to the pressed value.
  editor.Drag(60, 10, 20.f, 0.f);
  EXPECT_NEAR(slider->GetValue(), 0.35, 1e-3);
  // Shift divides the movement by ten, so the same 20 units add only 0.01.
  editor.Drag(60, 10, 20.f, 0.f, Shift());
  EXPECT_NEAR(slider->GetValue(), 0.36, 1e-3);
  editor.Release(60, 10);
  EXPECT_TRUE(editor.delegate.AllGesturesClosed());
}

TEST(SliderControlBaseTest, TouchOrVisibleCursorFollowsThePointer) {
  TestSlider* slider = nullptr;
  ControlsEditor editor([&](IGfx& g) {
    slider = new TestSlider(IRect(0, 0, 20, 100), 0, kVertical, 1.0, 10.f);
    g.AttachControl(slider);
  });
  // This has to be set before the press, since a press with the default setting hides and locks
  // the cursor.
  slider->SetHideCursorOnDrag(false);
  // A vertical track counts from its bottom edge: (100 − 80) / 100 = 0.2.
  editor.Press(10, 80);
  EXPECT_NEAR(slider->GetValue(), 0.2, 1e-3);
  editor.Drag(10, 30, 0.f, -50.f);
  EXPECT_NEAR(slider->GetValue(), 0.7, 1e-3);
  editor.Release(10, 30);
  EXPECT_FALSE(editor.Logged("cursor hide lock"));
}

TEST(SliderControlBaseTest, SteppedSliderDoesNotJumpOnPress) {
  TestSlider* slider = nullptr;
  ControlsEditor editor([&](IGfx& g) {
    MakeStepped(editor.delegate);
    slider = new TestSlider(IRect(0, 0, 100, 20), 3, kHorizontal, 1.0, 10.f);
    g.AttachControl(slider);
  });
  slider->SetValue(0.2);
  // A jump to the pointer would give 0.9; the stepped slider keeps 0.2 and waits for movement.
  editor.Press(90, 10);
  EXPECT_NEAR(slider->GetValue(), 0.2, 1e-9);
  // 37 of 100 units added to 0.2 make 0.57, which is 5.7 in the parameter's units.
  editor.Drag(90, 10, 37.f, 0.f);
  EXPECT_NEAR(slider->GetValue(), 0.5, 1e-9);  // 5.7 snapped to 5
  editor.Release(90, 10);
}

TEST(SwitchControlBaseTest, StatesStepAndWrap) {
  struct Case {
    const char* name;
    int param;
    int states;
    double start;
    std::vector<double> steps;
  };
  // A step is 1 / (states − 1), and a result above 1 goes back to 0. The first case is built with
  // two states, yet moves by 0.5 because the enumerated parameter brings three. With exactly two
  // states there is no adding: zero becomes 1 and anything else becomes 0, so 0.3 goes to 0.
  const Case cases[] = {
      {"three states from the enumerated parameter", TestDelegate::kEnumParam, 2, 0.0, {0.5, 1.0, 0.0, 0.5}},
      {"two states toggle", -1, 2, 0.0, {1.0, 0.0, 1.0}},
      {"two states from any non-zero value", -1, 2, 0.3, {0.0, 1.0}},
      {"0.7 steps to 1.2, which wraps", -1, 3, 0.7, {0.0, 0.5}},
      {"five unbound states", -1, 5, 0.0, {0.25, 0.5, 0.75, 1.0, 0.0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestSwitch* sw = nullptr;
    ControlsEditor editor([&](IGfx& g) {
      sw = new TestSwitch(IRect(0, 0, 40, 40), c.param, nullptr, c.states);
      g.AttachControl(sw);
    });
    sw->SetValue(c.start);
    for (double expected : c.steps) {
      editor.Press(20, 20);
      EXPECT_TRUE(sw->GetMouseDown());
      editor.Release(20, 20);
      EXPECT_FALSE(sw->GetMouseDown());
      EXPECT_NEAR(sw->GetValue(), expected, 1e-12);
    }
    // Treating a double click as a single one lets quick repeated presses keep stepping the
    // switch.
    EXPECT_TRUE(sw->GetDblAsSingleClick());
    EXPECT_TRUE(editor.delegate.AllGesturesClosed());
  }
}

TEST(SwitchControlBaseTest, DisabledStatesFollowTheCountFromTheParameter) {
  TestSwitch* sw = nullptr;
  ControlsEditor editor([&](IGfx& g) {
    sw = new TestSwitch(IRect(0, 0, 40, 40), TestDelegate::kEnumParam, nullptr, 2);
    g.AttachControl(sw);
  });
  // The parameter's three states replace the constructed count of two. The loops below index
  // states 0 to 2, so the test stops here if the count differs.
  ASSERT_EQ(sw->GetNumStates(), 3);
  for (int i = 0; i < 3; ++i) EXPECT_FALSE(sw->GetStateDisabled(i));
  sw->SetStateDisabled(2, true);  // a state the constructed count did not have
  EXPECT_TRUE(sw->GetStateDisabled(2));
  // Indices on either side of 0..2 are ignored when set and read back as not disabled.
  sw->SetStateDisabled(3, true);
  sw->SetStateDisabled(-1, true);
  EXPECT_FALSE(sw->GetStateDisabled(3));
  EXPECT_FALSE(sw->GetStateDisabled(-1));
  sw->SetAllStatesDisabled(true);
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(sw->GetStateDisabled(i));
  sw->SetAllStatesDisabled(false);
  for (int i = 0; i < 3; ++i) EXPECT_FALSE(sw->GetStateDisabled(i));
}

TEST(ButtonControlBaseTest, PressedDuringItsAnimationReleasedAtItsEnd) {
  TestButton* button = nullptr;
  int actions = 0;
  ControlsEditor editor([&](IGfx& g) {
    // The action counts its calls and then starts the click animation itself, as the button's
    // behaviour depends on the action doing so.
    button = new TestButton(IRect(0, 0, 40, 40), [&](IControl* c) {
      ++actions;
      ClickAnimationAction(c);
    });
    g.AttachControl(button);
  });
  editor.Press(20, 20);
  // The action has run once before any release, so it belongs to the press.
  EXPECT_EQ(actions, 1);
  EXPECT_DOUBLE_EQ(button->GetValue(), 1.0);
  EXPECT_GT(button->GetAnimationProgress(), -1.0);
  editor.Release(20, 20);
  // Ending the animation by hand spares the test from waiting or drawing frames; this is what
  // brings the value back to 0.
  button->OnAnimationEnd();
  EXPECT_DOUBLE_EQ(button->GetValue(), 0.0);
  EXPECT_TRUE(button->GetDblAsSingleClick());
}

TEST(TextControlsTest, TextControlDrawsBackgroundAndTextUnlessBeingEdited) {
  ITextControl* text = nullptr;
  ControlsEditor editor([&](IGfx& g) {
    text = new ITextControl(IRect(0, 0, 100, 20), "hello", DefaultTextStyle, ColorRed);
    g.AttachControl(text);
  });
  EXPECT_TRUE(text->GetIgnoreMouse());
  EXPECT_STREQ(text->GetStr(), "hello");
  text->SetStr("world");
  EXPECT_STREQ(text->GetStr(), "world");
  // The limit of 5 counts characters of the result: "42-abcdef" is cut to "42-ab".
  text->SetStrFmt(5, "%d-%s", 42, "abcdef");
  EXPECT_STREQ(text->GetStr(), "42-ab");
  text->ClearStr();
  EXPECT_STREQ(text->GetStr(), "");
  // A null string is accepted and leaves readable empty text, not a null pointer.
  text->SetStr(nullptr);
  EXPECT_STREQ(text->GetStr(), "");
  // Emptying the record makes the last entry below belong to this Draw. As the text is empty by
  // now, that entry is the opaque red background.
  editor.Gfx().draws.clear();
  text->Draw(editor.Gfx());
  ASSERT_FALSE(editor.Gfx().draws.empty());
  EXPECT_EQ(editor.Gfx().draws.back(), "fill 255,255,0,0 w1");
}

TEST(TextControlsTest, ToggleShowsOffAtHalfAndFlipsOnPress) {
  ITextToggleControl* toggle = nullptr;
  ControlsEditor editor([&](IGfx& g) {
    toggle = new ITextToggleControl(IRect(0, 0, 60, 20), TestDelegate::kBoolParam, "off", "on");
    g.AttachControl(toggle);
  });
  EXPECT_FALSE(toggle->GetIgnoreMouse());
  // Exactly half still counts as off; yet it is not zero, so the first press goes to 0 and only
  // the second turns the toggle on.
  toggle->SetValue(0.5);
  toggle->SetDirty(false);
  EXPECT_STREQ(toggle->GetStr(), "off");
  editor.Press(30, 10);
  EXPECT_DOUBLE_EQ(toggle->GetValue(), 0.0);
  EXPECT_STREQ(toggle->GetStr(), "off");
  editor.Release(30, 10);
  editor.Press(30, 10);
  EXPECT_DOUBLE_EQ(toggle->GetValue(), 1.0);
  EXPECT_STREQ(toggle->GetStr(), "on");
  editor.Release(30, 10);
  EXPECT_TRUE(editor.Logged("set 7 1.000"));
  EXPECT_TRUE(editor.delegate.AllGesturesClosed());
}

TEST(TextControlsTest, CaptionShowsDisplayTextAndMarksEnumerations) {
  ICaptionControl* caption = nullptr;
  ICaptionControl* number = nullptr;
  ControlsEditor editor([&](IGfx& g) {
    caption = new ICaptionControl(IRect(0, 0, 100, 20), TestDelegate::kEnumParam);
    number = new ICaptionControl(IRect(0, 40, 100, 60), 0);
    g.AttachControl(caption);
    g.AttachControl(number);
  });
  // The triangle is 8 by 5 units, centred 10 units in from the right edge at half the height, x =
  // 90 and y = 10.
  EXPECT_EQ(caption->GetTriangleRect(), IRect(100 - 10 - 4, 7.5f, 100 - 10 + 4, 12.5f));
  EXPECT_EQ(number->GetTriangleRect(), IRect());
  // Only the parameter is changed here. The caption takes its text from the parameter while
  // drawing, so Draw has to come before GetStr.
  editor.delegate.GetParam(0)->Set(25.0);
  number->Draw(editor.Gfx());
  EXPECT_STREQ(number->GetStr(), "25.0 dB");
  caption->Draw(editor.Gfx());
  EXPECT_STREQ(caption->GetStr(), "Mid");
}

TEST(TextControlsTest, PlaceHolderShowsItsGeometryAndTakesEnteredText) {
  PlaceHolder* holder = nullptr;
  ControlsEditor editor([&](IGfx& g) {
    holder = new PlaceHolder(IRect(10, 20, 110, 70));
    g.AttachControl(holder);
  });
  EXPECT_STREQ(holder->GetText().mFont, "Roboto-Regular");
  EXPECT_FLOAT_EQ(holder->GetText().mSize, 20.f);
  // The completion is called directly, as if an entry had just ended, so no text entry has to be
  // opened.
  holder->OnTextEntryCompletion("Later", 0);
  EXPECT_STREQ(holder->GetStr(), "Later");
  editor.Gfx().draws.clear();
  holder->Draw(editor.Gfx());
  EXPECT_FALSE(editor.Gfx().draws.empty());
}

TEST(TextControlsTest, UrlControlMarksItselfClicked) {
  IURLControl* url = nullptr;
  ControlsEditor editor([&](IGfx& g) {
    url = new IURLControl(IRect(0, 0, 100, 20), "site", "https://example.com");
    g.AttachControl(url);
  });
  EXPECT_FALSE(url->GetClicked());
  editor.Press(50, 10);
  EXPECT_TRUE(url->GetClicked());
  editor.Release(50, 10);
}

}  // namespace
}  // namespace gfxtest
