// The preset document: one XML tree with the plug-in's identity, a preset name and one
// "Param" element per parameter. State chunks and preset files carry the same tree.
#pragma once

#include <tinyxml.h>

#include <cstdint>

#include "framework/HeapBuffer.h"
#include "framework/IPluginBase.h"
#include "framework/TextBuffer.h"
#include "plugin/state/PluginFileAccess.h"

// Longest text the reader parses: a state's, or a preset file's as read. The plug-in writes
// about 1.2 KB a document; the bound keeps every cost of the parser small, and the wrappers'
// state limits leave room for it.
constexpr int kMaxPresetTextSize = kMaxPresetFileBytes;
// Most markup starts ('<' of an element, a comment, a declaration, CDATA or any other
// construct; end tags excepted, as each must close an element) a text may hold before it
// is parsed. Each makes a node: more would cost memory in proportion to the text, and
// deeper trees would exhaust the stack of the recursive parser.
constexpr int kMaxPresetXmlElements = 512;
// Most '=' signs (an upper bound on attributes) a text may hold before it is parsed. The
// parser's duplicate-attribute check compares each attribute's name with those before it
// in its element: with the text's size bounded, it costs at most half this count times the
// text's size in byte comparisons. A document the plug-in writes holds about 300 at most
// (two per parameter, and those a 255-byte preset name may hold).
constexpr int kMaxPresetXmlAttributes = 1024;

// What a writer puts into the document besides the values.
struct PresetDocumentHeader {
  const char* vendor = "";
  const char* pluginName = "";
  const char* version = "";
  const char* presetName = "";
  // A "Data" element with this text is written only when writeData is set.
  bool writeData = false;
  const char* data = "";
};

// Builds the document. values[i] is written for parameter i, or the live value when
// values is null; include, when not null, tells for each index whether it is written.
// False when the tree could not be built (the document may then hold part of it).
bool BuildPresetDocument(TiXmlDocument& doc, const plugfw::IEditorDelegate& params,
                         const PresetDocumentHeader& header, const double* values,
                         const bool* include);

// The document printed at the library's defaults; false when it prints as nothing.
bool PrintPresetDocument(const TiXmlDocument& doc, plugfw::TextBuffer& text);

// Parses the first `length` bytes (a NUL-terminated copy of them) with the given
// encoding; false for an empty text, one longer than kMaxPresetTextSize, one with too many
// markup starts or '=' signs, or one that does not parse. Nothing is allocated for a text
// refused by its length or its counts.
bool ParsePresetText(TiXmlDocument& doc, const char* text, int64_t length, TiXmlEncoding encoding);

// Everything a reader found in a document that passed every check.
struct PresetDocumentContent {
  plugfw::TextBuffer presetName;
  bool hasData = false;
  plugfw::TextBuffer data;
  // Per parameter: the value a "Param" element gave, and whether one gave it.
  plugfw::TypedBuffer<double> values;
  plugfw::TypedBuffer<uint8_t> found;
};

// Checks the document against the plug-in and collects its values without touching any
// parameter. The plug-in name must equal the plug-in's own or, when alternativeNames is
// given, one of its entries (a list ended by null). readData reads the "Data" element.
// Values that are not numbers or not finite are left out. False when a check fails.
bool ReadPresetDocument(const TiXmlDocument& doc, const plugfw::IPluginBase& plugin,
                        const char* const* alternativeNames, bool readData,
                        PresetDocumentContent& content);

// The first parameter, in index order, with exactly this name; -1 when none.
int FindParamIndexByName(const plugfw::IEditorDelegate& params, const char* name);
