// A small editor opened through the delegate, as a host opens one: a background and a
// handful of controls with different flags, on the recording graphics object.
#pragma once

#include <map>
#include <string>

#include "recording_gfx.h"

namespace gfxtest {

class TestEditor {
 public:
  // Layout (editor units), attach order = index:
  //  0 bg (0,0,420,400) unbound       1 A (10,10,50,50) p1     2 B (40,40,100,100) p2
  //  3 C (200,10,240,50) p3 disabled  4 D (300,10,340,50) p4 hidden
  //  5 E (10,200,50,240) p4 double click as press              6 G (100,200,160,240) p0 and p5
  //  7 H (200,200,240,240) unbound, handles keys               8 I (300,200,340,240) ignores mouse
  //  9 J (200,100,240,140) disabled, takes presses and hover anyway
  // Tags: A 1, B 2, G 7. Mouse-over handling on. Over and out are logged by A, B and J.
  explicit TestEditor(bool open = true);
  ~TestEditor();

  void Open();
  TestControl* operator[](const char* name) { return mControls.at(name); }
  RecordingGfx& Gfx() { return *graphics; }

  TestDelegate delegate;
  RecordingGfx* graphics = nullptr;

 private:
  void Layout(IGfx* g);
  TestControl* Add(IGfx* g, const char* name, const IRect& bounds, int param, int tag = -1);

  std::map<std::string, TestControl*> mControls;
};

}  // namespace gfxtest
