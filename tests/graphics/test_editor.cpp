/*
 * Lays out a fixed set of test controls and keeps them findable by name. The constructor gives the
 * delegate its two callbacks before Open asks for the window, and both capture this, so the editor
 * must stay at the same address. The controls share the delegate's log.
 */
#include "test_editor.h"

namespace gfxtest {

TestEditor::TestEditor(bool open) {
  delegate.SetMakeGraphicsFunc([this]() -> IGfx* {
    graphics = new RecordingGfx(delegate);
    return graphics;
  });
  delegate.SetLayoutFunc([this](IGfx* g) { Layout(g); });
  if (open) Open();
}

TestEditor::~TestEditor() = default;

void TestEditor::Open() {
  delegate.OpenWindow(nullptr);
  // Drops what opening logged, so that a test sees just the events it causes.
  delegate.log.clear();
}

TestControl* TestEditor::Add(IGfx* g, const char* name, const IRect& bounds, int param, int tag) {
  auto* control = new TestControl(name, bounds, param);
  control->log = &delegate.log;
  control->logOverOut = false;
  g->AttachControl(control, tag);
  mControls[name] = control;
  return control;
}

void TestEditor::Layout(IGfx* g) {
  // A repeated layout must not leave names pointing at controls from the previous one.
  mControls.clear();
  Add(g, "bg", IRect(0, 0, 420, 400), -1);
  Add(g, "A", IRect(10, 10, 50, 50), 1, 1)->logOverOut = true;
  Add(g, "B", IRect(40, 40, 100, 100), 2, 2)->logOverOut = true;
  Add(g, "C", IRect(200, 10, 240, 50), 3)->SetDisabled(true);
  Add(g, "D", IRect(300, 10, 340, 50), 4)->Hide(true);
  Add(g, "E", IRect(10, 200, 50, 240), 4)->SetDblAsSingleClick(true);
  // Add takes a single parameter, so this control with two is set up by hand in the same steps.
  auto* twoValues = new TestControl("G", IRect(100, 200, 160, 240), {0, 5});
  twoValues->log = &delegate.log;
  twoValues->logOverOut = false;
  g->AttachControl(twoValues, 7);
  mControls["G"] = twoValues;
  Add(g, "H", IRect(200, 200, 240, 240), -1)->handlesKeys = true;
  Add(g, "I", IRect(300, 200, 340, 240), -1)->SetIgnoreMouse(true);
  TestControl* j = Add(g, "J", IRect(200, 100, 240, 140), -1);
  j->SetDisabled(true);
  j->SetMouseEventsWhenDisabled(true);
  j->SetMouseOverWhenDisabled(true);
  j->logOverOut = true;
  g->EnableMouseOver(true);
}

}  // namespace gfxtest
