// Opening and closing the editor through the delegate, the remembered size and the
// editor-size chunk.
#include <gtest/gtest.h>

#include <cstring>
#include <limits>

#include "test_editor.h"

namespace gfxtest {
namespace {

using plugfw::StateChunk;

// Builds a size record by hand: width, height and scale, four bytes each and 12 in all. The exact
// types matter, because the reader expects these sizes in this order.
StateChunk Record(int32_t width, int32_t height, float scale) {
  StateChunk chunk;
  chunk.Put(width);
  chunk.Put(height);
  chunk.Put(scale);
  return chunk;
}

TEST(EditorDelegateTest, OpenCloseAndReopenAtTheRememberedSize) {
  TestEditor editor(false);
  EXPECT_EQ(editor.delegate.GetGraphics(), nullptr);
  plugfw::IKeyPress key("a", 'A');
  EXPECT_FALSE(editor.delegate.OnKeyDown(key));  // no window ever opened
  // The call must be harmless without graphics. The last lines of the test make it again with an
  // editor open, where it does reach the graphics.
  editor.delegate.SetScreenScale(2.f);          // nothing to scale yet

  EXPECT_NE(editor.delegate.OpenWindow(nullptr), nullptr);
  EXPECT_TRUE(editor.delegate.WindowOpened());
  EXPECT_EQ(editor.delegate.GetEditorWidth(), 420);
  editor.Gfx().Resize(600, 560, 1.5f, true);
  editor.delegate.log.clear();
  editor.delegate.CloseWindow();
  // The UI is told of the closing before its window goes, so OnUIClose runs while the graphics can
  // still be used.
  EXPECT_EQ(editor.delegate.log, (Log{"ui.close", "window close"}));
  EXPECT_EQ(editor.delegate.GetGraphics(), nullptr);
  EXPECT_TRUE(editor.delegate.SizeRemembered());

  editor.delegate.log.clear();
  // The remembered size is 600 x 560 at a scale of 1.5, so the platform gets 900 x 840. On a first
  // opening the order is the reverse: the window opens and the resize follows.
  editor.delegate.OpenWindow(nullptr);
  // Resized before its window is created.
  EXPECT_EQ(editor.delegate.log[0], "resize 900x840 platform");
  EXPECT_EQ(editor.delegate.log[2], "window open");
  EXPECT_EQ(editor.Gfx().Width(), 600);
  EXPECT_FLOAT_EQ(editor.Gfx().GetDrawScale(), 1.5f);

  // Opening while open closes the old editor first.
  RecordingGfx* first = &editor.Gfx();
  int destroyed = 0;
  // The graphics reports its own destruction through this pointer. The next OpenWindow deletes it,
  // after which first is dangling and the counter is all that may be read.
  first->destroyed = &destroyed;
  editor.delegate.OpenWindow(nullptr);
  EXPECT_EQ(destroyed, 1);

  editor.delegate.SetScreenScale(2.f);
  EXPECT_FLOAT_EQ(editor.Gfx().GetScreenScale(), 2.f);
}

TEST(EditorDelegateTest, MakeGraphicsFailureAndCloseReentry) {
  TestDelegate delegate;
  EXPECT_EQ(delegate.OpenWindow(nullptr), nullptr);  // no function
  // A function that returns null is handled like a missing one: OpenWindow gives null and the
  // delegate does not count as open.
  delegate.SetMakeGraphicsFunc([]() -> IGfx* { return nullptr; });
  EXPECT_EQ(delegate.OpenWindow(nullptr), nullptr);
  EXPECT_FALSE(delegate.WindowOpened());

  TestEditor editor;
  // Makes OnUIClose call CloseWindow from inside the closing. If the inner call were not ignored,
  // the two would call each other without end or close the window twice.
  editor.delegate.closeFromOnUIClose = true;
  editor.delegate.log.clear();
  editor.delegate.CloseWindow();  // OnUIClose calls CloseWindow again: ignored
  EXPECT_EQ(editor.delegate.log, (Log{"ui.close", "window close"}));
}

TEST(EditorDelegateTest, KeysGoToTheGraphicsAtTheMousePosition) {
  TestEditor editor;
  // OnKeyDown carries no position, so the graphics' own mouse position decides who gets the key.
  // (210, 210) lies on H, and 81 is the code of 'Q'.
  editor.Gfx().mouseX = 210;
  editor.Gfx().mouseY = 210;
  editor.delegate.log.clear();
  EXPECT_TRUE(editor.delegate.OnKeyDown(plugfw::IKeyPress("q", 'Q')));
  EXPECT_TRUE(editor.delegate.OnKeyUp(plugfw::IKeyPress("q", 'Q')));
  EXPECT_EQ(editor.delegate.log, (Log{"H.keydown 210,210 81", "H.keyup 210,210 81"}));
  editor.delegate.CloseWindow();
  EXPECT_FALSE(editor.delegate.OnKeyDown(plugfw::IKeyPress("q", 'Q')));
}

TEST(EditorDelegateTest, PushParamValueWithoutGraphicsOnlyNotifies) {
  TestDelegate delegate;
  delegate.PushParamValueToEditor(3, 0.25, true);
  // The notification does not depend on an open editor, so a delegate can follow parameter changes
  // while the window is closed.
  EXPECT_EQ(delegate.log, (Log{"changed 3 source 4"}));
}

TEST(EditorSizeChunkTest, WrittenAndReadBack) {
  TestEditor editor;
  editor.Gfx().Resize(600, 560, 1.5f, true);
  StateChunk chunk;
  chunk.Put(int32_t{77});  // a record may follow other data
  // These are assertions that stop the test, because the copies below read straight from the
  // chunk's memory and would run past its end if the record were missing.
  ASSERT_TRUE(editor.delegate.SerializeEditorState(chunk));
  ASSERT_EQ(chunk.Size(), 16);
  int32_t fields[2];
  float scale = 0.f;
  // The record begins after the 4 bytes already present: width and height at 4, scale at 12.
  // memcpy copies them without relying on the alignment of the chunk's data.
  std::memcpy(fields, chunk.GetData() + 4, 8);
  std::memcpy(&scale, chunk.GetData() + 12, 4);
  EXPECT_EQ(fields[0], 600);
  EXPECT_EQ(fields[1], 560);
  EXPECT_FLOAT_EQ(scale, 1.5f);

  // Read back into an open editor: it resizes.
  editor.Gfx().Resize(420, 400, 1.f, true);
  // The result is the position just after the record, 4 + 12 = 16, from which a caller can read
  // whatever follows.
  EXPECT_EQ(editor.delegate.UnserializeEditorState(chunk, 4), 16);
  EXPECT_EQ(editor.Gfx().Width(), 600);
  EXPECT_FLOAT_EQ(editor.Gfx().GetDrawScale(), 1.5f);

  // Closed: the close remembers 600 × 560; a record read now replaces it for next time.
  editor.delegate.CloseWindow();
  StateChunk closed;
  // With no graphics to ask, the remembered size is written, so saving works while the editor is
  // closed.
  ASSERT_TRUE(editor.delegate.SerializeEditorState(closed));
  EXPECT_EQ(closed.Size(), 12);
  const StateChunk other = Record(500, 450, 1.25f);
  EXPECT_EQ(editor.delegate.UnserializeEditorState(other, 0), 12);
  editor.delegate.OpenWindow(nullptr);
  EXPECT_EQ(editor.Gfx().Width(), 500);
  EXPECT_EQ(editor.Gfx().Height(), 450);
  EXPECT_FLOAT_EQ(editor.Gfx().GetDrawScale(), 1.25f);
}

struct BadChunkCase {
  const char* what;
  StateChunk chunk;
  int pos;
  // Either -1 for a refused record or the position after an accepted one, which is 0 + 12 here.
  int expectedPos;
};

TEST(EditorSizeChunkTest, CorruptOrShortChunksAreRefusedAndTheSizeKept) {
  StateChunk eightBytes;
  eightBytes.Put(int32_t{500});
  eightBytes.Put(int32_t{450});
  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // Position 4 fails because 8 of the 12 bytes remain. Zeros are different from bad values: the
  // record is accepted and the position advances, but no size is taken over. A zero scale alone is
  // enough for that, and the 500 x 450 beside it is then ignored too.
  const BadChunkCase cases[] = {
      {"eight bytes", eightBytes, 0, -1},
      {"empty chunk", StateChunk(), 0, -1},
      {"position past the end", Record(500, 450, 1.25f), 4, -1},
      {"negative position", Record(500, 450, 1.25f), -4, -1},
      {"negative width", Record(-500, 450, 1.25f), 0, -1},
      {"huge height", Record(500, 1 << 30, 1.25f), 0, -1},
      {"negative scale", Record(500, 450, -1.f), 0, -1},
      {"infinite scale", Record(500, 450, inf), 0, -1},
      {"NaN scale", Record(500, 450, nan), 0, -1},
      {"zero fields (a never-opened editor's record) are read but change nothing",
       Record(0, 0, 0.f), 0, 12},
      {"a zero scale alone", Record(500, 450, 0.f), 0, 12},
  };
  for (const BadChunkCase& c : cases) {
    SCOPED_TRACE(c.what);
    // Open editor: nothing changes.
    {
      TestEditor editor;
      editor.Gfx().Resize(600, 560, 1.5f, true);
      // Clearing the log after the set-up resize means that a resize caused by the record would
      // show up in the check at the end of this block.
      editor.delegate.log.clear();
      EXPECT_EQ(editor.delegate.UnserializeEditorState(c.chunk, c.pos), c.expectedPos);
      EXPECT_EQ(editor.Gfx().Width(), 600);
      EXPECT_EQ(editor.Gfx().Height(), 560);
      EXPECT_FLOAT_EQ(editor.Gfx().GetDrawScale(), 1.5f);
      EXPECT_TRUE(editor.delegate.log.empty());
    }
    // Closed editor: the remembered size stays for the next opening.
    {
      TestEditor editor;
      editor.Gfx().Resize(600, 560, 1.5f, true);
      // Closing stores 600 x 560 at 1.5 as the remembered size. A refused record must leave all
      // three fields as they were, not replace some before it finds a bad one.
      editor.delegate.CloseWindow();
      EXPECT_EQ(editor.delegate.UnserializeEditorState(c.chunk, c.pos), c.expectedPos);
      EXPECT_EQ(editor.delegate.RememberedWidth(), 600);
      EXPECT_EQ(editor.delegate.RememberedHeight(), 560);
      EXPECT_FLOAT_EQ(editor.delegate.RememberedScale(), 1.5f);
      editor.delegate.OpenWindow(nullptr);
      EXPECT_EQ(editor.Gfx().Width(), 600);
    }
  }
}

// A zero record has to be readable again: it moves the position to 12 and leaves the remembered
// width at 0, so state saved before the editor was ever opened loads without an error.
TEST(EditorSizeChunkTest, NeverOpenedEditorWritesZeros) {
  TestDelegate delegate;
  StateChunk chunk;
  ASSERT_TRUE(delegate.SerializeEditorState(chunk));
  EXPECT_EQ(chunk.Size(), 12);
  EXPECT_EQ(delegate.UnserializeEditorState(chunk, 0), 12);
  EXPECT_EQ(delegate.RememberedWidth(), 0);
}

}  // namespace
}  // namespace gfxtest
