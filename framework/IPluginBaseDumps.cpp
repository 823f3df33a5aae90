// Preset source dumps of the plug-in base: one line of source per call, appended to a
// file, that recreates the current preset through one of the preset makers.
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdio>

#include "framework/Base64.h"
#include "framework/HeapBuffer.h"
#include "framework/IPluginBase.h"

namespace plugfw {

namespace {

// Room for "%.6f" of any double, sign and terminator included.
constexpr int kValueTextSize = 400;

// A file opened for appending, closed when the object goes. Binary mode: lines end in a
// line feed on every system, as the XML presets do (Windows' text mode would add CRs).
class AppendFile {
 public:
  explicit AppendFile(const char* path) : mFile(path && *path ? std::fopen(path, "ab") : nullptr) {}
  ~AppendFile() {
    if (mFile) std::fclose(mFile);
  }
  AppendFile(const AppendFile&) = delete;
  AppendFile& operator=(const AppendFile&) = delete;

  FILE* Get() const { return mFile; }

 private:
  FILE* mFile;
};

// The value as a maker's argument: "true"/"false" for bool, the value truncated to an
// int for int and enum, else six decimals; numbers in the "C" format.
void FormatPresetValue(const IParam& param, char (&text)[kValueTextSize]) {
  const double value = param.Value();
  switch (param.Type()) {
    case kTypeBool:
      std::snprintf(text, sizeof(text), "%s", value >= 0.5 ? "true" : "false");
      return;
    case kTypeInt:
    case kTypeEnum: {
      double whole = std::trunc(value);
      if (!(whole >= INT_MIN)) whole = INT_MIN;  // NaN included
      if (whole > INT_MAX) whole = INT_MAX;
      std::snprintf(text, sizeof(text), "%d", static_cast<int>(whole));
      return;
    }
    default: {
      const std::to_chars_result result =
          std::to_chars(text, text + sizeof(text) - 1, value, std::chars_format::fixed, 6);
      *(result.ec == std::errc() ? result.ptr : text) = '\0';
      return;
    }
  }
}

}  // namespace

void IPluginBase::PrintPresetSource(const char* path) const {
  AppendFile file(path);
  if (!file.Get()) return;
  std::fprintf(file.Get(), "MakePreset(\"%s\"", GetPresetName(mCurrentPresetIdx));
  char value[kValueTextSize];
  for (int i = 0; i < NParams(); ++i) {
    const IParam* param = GetParam(i);
    if (!param) continue;
    FormatPresetValue(*param, value);
    std::fprintf(file.Get(), ", %s", value);
  }
  std::fputs(");\n", file.Get());
}

void IPluginBase::PrintNamedPresetSource(const char* path, const char** paramIdentifiers) const {
  if (!paramIdentifiers) return;
  AppendFile file(path);
  if (!file.Get()) return;
  std::fprintf(file.Get(), "  MakePresetFromNamedParams(\"%s\", %d",
               GetPresetName(mCurrentPresetIdx), NParams());
  char value[kValueTextSize];
  for (int i = 0; i < NParams(); ++i) {
    const IParam* param = GetParam(i);
    if (!param) continue;
    FormatPresetValue(*param, value);
    const char* identifier = paramIdentifiers[i] ? paramIdentifiers[i] : "";
    std::fprintf(file.Get(), ",\n    %s, %s", identifier, value);
  }
  std::fputs(");\n", file.Get());
}

void IPluginBase::PrintPresetBlob(const char* path) const {
  const Preset* preset = GetPreset(mCurrentPresetIdx);
  if (!preset) return;
  const int size = preset->state.Size();
  // The whole text is staged: 4 characters per 3 bytes and a terminator.
  TypedBuffer<char> text;
  const long long textSize = Base64TextLength(size) + 1;
  if (textSize > INT_MAX || !text.Resize(static_cast<int>(textSize))) return;
  Base64Encode(preset->state.GetData(), text.Get(), size);
  AppendFile file(path);
  if (!file.Get()) return;
  std::fprintf(file.Get(), "MakePresetFromBlob(\"%s\", \"%s\", %i);\n", preset->name, text.Get(),
               size);
}

}  // namespace plugfw
