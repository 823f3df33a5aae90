// Texts of the effect's state block that test the reader's bounds and its names: the text
// of a saved block, that text with another preset name attribute, and the costliest texts
// each limit of the reader lets through or must refuse. Shared by the state reader's tests
// and the VST3 and AAX wrappers' tests.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/refused_records.h"

namespace state_texts {

// The reader's bounds (PresetDocument.h), as the wrappers' tests see them from outside.
constexpr size_t kMaxText = 256 * 1024;
constexpr int kMaxMarkup = 512;
constexpr int kMaxEquals = 1024;

// The document of a block the effect saved (its text length at 28, the text from 32).
inline std::string TextOf(const std::vector<uint8_t>& block) {
  const int32_t length = refused_records::Int32At(block, 28);
  if (length <= 0 || block.size() < 32 + static_cast<size_t>(length)) return std::string();
  return std::string(block.begin() + 32, block.begin() + 32 + length);
}

// The text with the first "<Preset" element's attributes replaced by `attributes` (as
// written, e.g. "name=Ab\xC3" without quotes).
inline std::string WithPresetAttributes(const std::string& text, const std::string& attributes) {
  const size_t start = text.find("<Preset ");
  if (start == std::string::npos) return text;
  const size_t from = start + 8;
  const size_t end = text.find('>', from);
  if (end == std::string::npos) return text;
  return text.substr(0, from) + attributes + text.substr(end);
}

// The text with `markup` put just before the "<Preset" element, among the root's children.
inline std::string WithMarkupBeforePreset(const std::string& text, const std::string& markup) {
  const size_t at = text.find("<Preset ");
  if (at == std::string::npos) return text;
  return text.substr(0, at) + markup + text.substr(at);
}

inline std::string Repeated(const std::string& piece, size_t count) {
  std::string out;
  out.reserve(piece.size() * count);
  for (size_t i = 0; i < count; ++i) out += piece;
  return out;
}

// The text followed by white space up to `size` bytes (a parser skips it after the root).
inline std::string PaddedTo(const std::string& text, size_t size) {
  return text.size() >= size ? text : text + std::string(size - text.size(), ' ');
}

// As many `piece`s as fit after the text within `size` bytes, then white space up to it.
inline std::string FilledWith(const std::string& text, const std::string& piece, size_t size) {
  const size_t room = size > text.size() ? size - text.size() : 0;
  return PaddedTo(text + Repeated(piece, room / piece.size()), size);
}

// An element with `count` attributes whose names of `nameLength` bytes differ only in their
// last six characters: the parser compares each with every one before it.
inline std::string LongAttributeNames(int count, size_t nameLength) {
  std::string element = "<Extra";
  const std::string prefix(nameLength > 6 ? nameLength - 6 : 0, 'a');
  for (int i = 0; i < count; ++i) {
    std::string number = std::to_string(i);
    element += " " + prefix + std::string(6 - number.size(), '0') + number + "=\"\"";
  }
  return element + "/>";
}

}  // namespace state_texts
