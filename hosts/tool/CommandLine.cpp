/*
 * Describes this tool's command line to the shared parser and turns the parser's result into the
 * tool's own CommandLine. Syntax holds the commands, options and defaults as data,
 * ParseCommandLine hands that table to the shared parser and then converts the host loop's name to
 * its enum value, and UsageText gives the help for people. The table and the help are separate
 * texts, so a change to a command, an option or a default has to be made in both.
 */
#include "hosts/tool/CommandLine.h"

#include "hosts/vst3/HostContext.h"

namespace vst3host::tool {

// The table is built by the lambda on the first call and shared by reference afterwards.
// Initialization of a local static runs once even when threads race for it, and the const result
// is never changed later.
const hostcli::ToolSyntax& Syntax() {
  static const hostcli::ToolSyntax syntax = [] {
    hostcli::ToolSyntax s;
    // The two numbers are the fewest and the most file arguments, and the text says the same in
    // words: render takes exactly 2, demo takes 0 or 1. The commands index line.files by these
    // counts without checking again, so lowering a minimum here means changing the command too.
    s.commands = {
        {"info", 0, 0, "no file"},
        {"render", 2, 2, "an input and an output file"},
        {"save", 1, 1, "one state file"},
        {"load", 1, 1, "one state file"},
        {"latency", 0, 0, "no file"},
        {"demo", 0, 1, "at most an output folder"},
        {"editor", 1, 1, "one PNG file"},
    };
    // Only the spellings are given here. A name added to this list also needs its entry in
    // UsageText.
    s.options = {"--bundle", "--host-name", "--state", "--set",   "--auto",  "--rate",  "--block", "--double",
                 "--host-loop", "--scale", "--dpi",   "--click", "--drag", "--key",   "--menu", "--wait",
                 "--expect-size"};
    // The accepted names come from HostLoopModeName instead of being typed again, so they cannot
    // drift from the enum's own names. A new mode has to be added to this list before the command
    // line can offer it.
    for (HostLoopMode mode : {HostLoopMode::kNone, HostLoopMode::kRunLoop, HostLoopMode::kPump}) {
      s.hostLoopModes.push_back(HostLoopModeName(mode));
    }
    s.defaults.hostName = kDefaultHostName;
    // The same mode as the initial value of CommandLine::hostLoop, and the one the usage text
    // calls the default.
    s.defaults.hostLoopMode = HostLoopModeName(HostLoopMode::kPump);
    return s;
  }();
  return syntax;
}

bool ParseCommandLine(const std::vector<std::string>& args, CommandLine* out, std::string* error) {
  *out = CommandLine{};
  // The shared parser sees only the base part of `out` and leaves hostLoop alone. On failure the
  // function stops here, with hostLoop still at the default the reset above gave it.
  if (!hostcli::ParseCommandLine(Syntax(), args, out, error)) return false;
  // The parser took only the names of the modes.
  ParseHostLoopMode(out->hostLoopMode, &out->hostLoop);
  return true;
}

// Run prints this on the output stream when help is asked for, and on the error stream after a
// message about bad arguments.
std::string UsageText() {
  // Everything up to the closing parenthesis and quote is printed as it stands, line breaks and
  // indentation included. A closing parenthesis directly followed by a double quote would end the
  // literal early, so the help must not contain that pair. Ranges, defaults and exit codes are
  // typed out here and do not follow the constants, such as kDefaultHostName or ExitCode, when
  // those change.
  return R"(usage: ombrel-vst3-host COMMAND [FILES] [OPTIONS]

A VST3 host on the command line: it loads the OmbrelV2nogpu.vst3 bundle as a host does.

commands:
  info                    factory, class, buses and every parameter with its values
  render IN.wav OUT.wav   run an audio file (mono or stereo) through the effect
  save STATE              save the plug-in's state (after --state and --set) to a file
  load STATE              load a saved state and show the values it holds
  latency                 the latency the plug-in reports, and the restarts the host saw
  demo [FOLDER]           render a generated test signal with several settings into
                          FOLDER (default out/demo) and measure the tilt of each
  editor OUT.png          open the editor in a host window, apply the input options in
                          order and write what the editor shows to OUT.png; prints what
                          the plug-in asked of the host (resizes, context menus, message
                          boxes, menus, URLs opened) and the tooltips it showed (a window
                          of their own, not in the picture)

options:
  --bundle PATH           the plug-in bundle (default: the one built with this tool)
  --host-name NAME        the name the host gives itself (default "OmbrelHost"); with ""
                          the host does not answer as a host application
  --state FILE            start from a saved state (render, save, latency, editor)
  --set "NAME=VALUE"      set a parameter before processing, by its title, to a plain
                          value ("Slope=75"), one of its value texts ("Filter Mode=NP")
                          or a list's step from 0 ("Filter Mode=1" is NP);
                          parameters a host cannot automate (e.g. "Quality") are set
                          through the plug-in's state, and for render every value is,
                          restored as a project load, so it starts at each of them;
                          repeatable
  --auto "NAME@SECONDS=VALUE"
                          an automation point at a time in the input (render); repeatable
  --rate HZ               processing sample rate, 8000 to 384000 (default: the input
                          file's, else 48000); the input is not resampled
  --block FRAMES          block size (default 512)
  --double                64-bit processing (default 32-bit)
  --scale S               editor: the host's content scale, 0.5 to 4 (default 1)
  --dpi D                 editor: the DPI of the host window, 48 to 480 (default 96 x
                          the scale)
  --click X,Y[,right][,shift][,ctrl][,alt]
                          editor: a left (or right) click at a pixel of the host window
                          (not an editor unit: what lies there follows the window's
                          size, which --scale, --dpi and the GUI Scale decide), with the
                          modifier keys named held (none unless named; an Alt-press
                          resets a control to its default: --click 85,282,alt);
                          repeatable
  --drag X,Y:DX,DY[,shift][,ctrl][,alt]
                          editor: press at X,Y, move by DX,DY, release (the host
                          window's pixels), with the keys named held; repeatable
  --key K                 editor: a key through the view: one character, typed as a US
                          keyboard types it ('.' is the period key, 'A' Shift+A), or a key
                          name (space, return, escape, tab, left, ..., F1 to F12);
                          repeatable
  --menu N                editor: the answer to the next platform menu (a host's context
                          menu): an item id, a label path ("Sub/Item") or dismiss; the
                          editor's own menus are drawn inside it: --click their items;
                          repeatable
  --wait MS               editor: a pause of MS milliseconds (0 to 60000); repeatable.
                          The input runs on the editor's own clock, not the machine's:
                          after each input a person's pause of 400 ms passes on it (two
                          clicks at one place make a double-click; a menu has faded in or
                          collapsed; a tooltip shows where the pointer rests), then the
                          UI loop runs until the editor has the size it asked for; the
                          same input gives the same picture and values on a quiet or a
                          busy machine
  --expect-size WxH       editor: the host window is to be W x H pixels at this point, the
                          size the clicks after it were written for; when it is not, the
                          tool stops there (exit 1), applies nothing after it and writes
                          no picture; repeatable
  --host-loop MODE        what the host's UI thread runs between its calls: "pump" the
                          Win32 message loop, as Windows hosts do (default); "runloop" a
                          Linux run loop offered to the plug-in; "none", as Linux hosts
                          without an open editor

exit codes: 0 done, 1 the plug-in or a file failed, or the host window did not have
the size --expect-size gives, 2 bad arguments
)";
}

}  // namespace vst3host::tool
