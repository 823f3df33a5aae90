// The plain types of the stand-in's test hooks: a system setting, a person's scripted answer,
// what a person would have seen, injected input and a window's pixels. Free of the stand-in
// itself, so that a test seam built against the real Windows headers takes the same types.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/win32.h"

namespace standin {

// Settings of the simulated system.
enum class Setting {
  OsVersion,      // major * 100 + minor (default 1000 = 10.0; 601 = 6.1)
  WindowDpi,      // DPI of the top-level window given to Set (default 96)
  Digitizer,      // SM_DIGITIZER bits (default 0)
  Internet,       // 1: InternetGetConnectedState reports a LAN connection (default 0)
  D3DKMT,         // 1: the vertical-blank functions exist (default 1)
  D3DKMTFailOpen, // 1: opening the adapter fails
  D3DKMTFailWait, // 1: waiting for the vertical blank fails
  ScreenWidth,
  ScreenHeight,
};

// A person's answers that can be scripted.
enum class Script { MessageBox, Menu, ShellExecute, OpenFile, SaveFile, Folder, Color };
constexpr int kFolderWithoutPath = 1;

// What a person would have seen.
struct Event {
  // "MessageBox", "Menu", "ShellExecute", "Tooltip", "Cursor", "ShowCursor", "OpenFile",
  // "SaveFile", "Folder", "Color"
  std::string kind;
  std::string text;  // box text, menu tree, shell target, tooltip text, cursor id
  std::string detail;  // caption, verb and parameters, the point
  long value = 0;      // type, answer (0: unanswered), visibility count
};

// Input at a client point of a window (pixels).
struct InputEvent {
  enum Kind { Move, Press, Release, Wheel, KeyDown, KeyUp, Char, Touch, DropFiles } kind;
  HWND window = nullptr;
  int x = 0, y = 0;
  int button = 0;             // 0 left, 1 right, 2 middle
  int wheel = 0;              // wheel delta (120 a notch)
  UINT key = 0;               // virtual key or character
  uintptr_t extraInfo = 0;    // e.g. 0xFF515700 for pen input
  std::vector<TOUCHINPUT> touches;  // Touch: points in client pixels, flags
  std::vector<std::string> files;   // DropFiles
};

// The pixels a window shows, as blitted: 0xAARRGGBB with alpha 255.
struct Pixels {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> argb;
};

}  // namespace standin
