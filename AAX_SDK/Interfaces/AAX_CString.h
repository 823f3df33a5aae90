// The support library's growable byte string and its implementation of AAX_IString.
// Operations that take a position beyond the length throw std::out_of_range.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>

#include "AAX_SDK/Interfaces/AAX_IString.h"

class AAX_CString : public AAX_IString {
 public:
  static constexpr uint32_t kMaxLength = 0xFFFFFFFEu;
  static constexpr uint32_t kNotFound = 0xFFFFFFFFu;

  AAX_CString() = default;
  // A null pointer gives an empty text.
  AAX_CString(const char* text);  // NOLINT(google-explicit-constructor)
  // Every byte of the string, embedded NUL bytes included.
  explicit AAX_CString(const std::string& text);
  AAX_CString(const AAX_CString& other) = default;
  // other.Get() up to its NUL.
  explicit AAX_CString(const AAX_IString& other);
  // The other string is left empty.
  AAX_CString(AAX_CString&& other) noexcept;
  AAX_CString& operator=(const AAX_CString& other);
  AAX_CString& operator=(const std::string& text);
  // Exchanges the two strings' storage.
  AAX_CString& operator=(AAX_CString&& other) noexcept;
  ~AAX_CString() override = default;

  // ---- AAX_IString ----
  // The low 32 bits of the byte count.
  uint32_t Length() const override;
  uint32_t MaxLength() const override;
  const char* Get() const override;
  void Set(const char* text) override;
  AAX_IString& AssignText(const char* text) override;
  AAX_IString& AssignString(const AAX_IString& other) override;

  void MakeEmpty();
  bool IsEmpty() const;
  // Removes n bytes from pos, or everything after pos when fewer are left.
  AAX_CString& RemoveRange(uint32_t pos, uint32_t n);
  AAX_CString& AppendText(const AAX_CString& text);
  AAX_CString& AppendText(const char* text);
  // Fixed-point, exactly precision digits after the point ("C" number format).
  AAX_CString& AppendFixed(double value, int32_t precision);
  AAX_CString& AppendDecimal(int32_t value);
  // "0x" and the 32-bit value in lowercase hexadecimal, padded with '0' to width digits.
  AAX_CString& AppendHexadecimal(int32_t value, int32_t width);
  AAX_CString& InsertText(uint32_t pos, const AAX_CString& text);
  AAX_CString& InsertText(uint32_t pos, const char* text);
  AAX_CString& InsertFixed(uint32_t pos, double value, int32_t precision);
  AAX_CString& InsertDecimal(uint32_t pos, int32_t value);
  AAX_CString& InsertHexadecimal(uint32_t pos, int32_t value, int32_t width);
  AAX_CString& ReplaceRange(uint32_t pos, uint32_t n, const AAX_CString& text);
  AAX_CString& ReplaceRange(uint32_t pos, uint32_t n, const char* text);
  // out.Set(at most n bytes from pos, never past the end).
  void CopyRange(uint32_t pos, uint32_t n, AAX_IString* out) const;
  // A number at the start of the text (white space skipped, the rest ignored); out := 0
  // and false when none can be read.
  bool ParseDouble(double* out) const;
  // A signed 32-bit decimal integer likewise; a value outside the int32 range fails.
  bool ParseInt32(int32_t* out) const;

  // Searches: answer kNotFound whatever they are given.
  uint32_t FindFirst(const char* text) const;
  uint32_t FindFirst(char c) const;
  uint32_t FindLast(const char* text) const;
  uint32_t FindLast(char c) const;
  uint32_t FindFirstOf(const char* characters) const;
  uint32_t FindLastOf(const char* characters) const;

  const char* Text() const { return Get(); }
  std::string& Storage() { return mText; }
  const std::string& Storage() const { return mText; }

  // The byte at index; index must be below the length.
  char operator[](uint32_t index) const { return mText[index]; }
  char& operator[](uint32_t index) { return mText[index]; }

  // Each appends the text up to its first NUL.
  AAX_CString& operator+=(const AAX_CString& text);
  AAX_CString& operator+=(const std::string& text);
  AAX_CString& operator+=(const char* text);

  // Byte-wise comparisons up to the first NUL.
  bool operator==(const AAX_CString& other) const;
  bool operator!=(const AAX_CString& other) const { return !(*this == other); }
  bool operator==(const char* other) const;
  bool operator!=(const char* other) const { return !(*this == other); }
  bool operator<(const AAX_CString& other) const;
  bool operator>(const AAX_CString& other) const;
  // Equal lengths and equal bytes over the whole length.
  bool operator==(const std::string& other) const { return mText == other; }
  bool operator!=(const std::string& other) const { return !(*this == other); }

 private:
  static std::string FixedText(double value, int32_t precision);
  static std::string DecimalText(int32_t value);
  static std::string HexadecimalText(int32_t value, int32_t width);

  std::string mText;
};

// Writes the text, honouring the stream's field width and fill.
std::ostream& operator<<(std::ostream& stream, const AAX_CString& text);
// Reads one whitespace-delimited word.
std::istream& operator>>(std::istream& stream, AAX_CString& text);
