// The text that crosses the AAX host boundary in both directions: a byte string, no
// encoding imposed. A plain abstract class (no root operations); the virtual destructor
// comes first.
#pragma once

#include <cstdint>

class AAX_IString {
 public:
  virtual ~AAX_IString() = default;
  // The number of bytes.
  virtual uint32_t Length() const = 0;
  // The largest length the implementation accepts.
  virtual uint32_t MaxLength() const = 0;
  // The NUL-terminated text; never null.
  virtual const char* Get() const = 0;
  virtual void Set(const char* text) = 0;
  virtual AAX_IString& AssignText(const char* text) = 0;
  // Replaces the text with other.Get().
  virtual AAX_IString& AssignString(const AAX_IString& other) = 0;
};
