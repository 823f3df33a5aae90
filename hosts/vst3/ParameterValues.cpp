/*
 * Turns what a person typed into a parameter and a normalized value, using the plug-in's own
 * conversions and display texts. ResolveParameter finds the parameter, then ResolveValue tries the
 * text as a number and after that as one of the step texts. Both return false with a message that
 * names the accepted choices or range. Results point at the ParameterInfo they were resolved for,
 * so that object must outlive them.
 */
#include "hosts/vst3/ParameterValues.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>

namespace vst3host {

namespace {

// Works byte by byte. The cast to unsigned char matters because tolower is undefined for the
// negative values a plain char can hold.
std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

std::string Trim(const std::string& text) {
  size_t first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return {};
  size_t last = text.find_last_not_of(" \t");
  return text.substr(first, last - first + 1);
}

// to_chars gives the shortest text that reads back as the same double and ignores the locale, so
// 0.5 never prints with a comma.
std::string FormatNumber(double value) {
  char buffer[64];
  auto result = std::to_chars(buffer, buffer + sizeof(buffer), value);
  return std::string(buffer, result.ptr);
}

std::string JoinTexts(const std::vector<std::string>& texts) {
  std::string joined;
  for (const std::string& t : texts) joined += (joined.empty() ? "" : ", ") + ("\"" + t + "\"");
  return joined;
}

bool ResolvePlain(const HostedPlugin& plugin, const ParameterInfo& p, double plain, ResolvedValue* out,
                  std::string* error) {
  const double low = plugin.NormalizedToPlain(p.id, 0.0);
  const double high = plugin.NormalizedToPlain(p.id, 1.0);
  // The tolerance grows with the range: 0 to 20000 allows 0.00002 of rounding, while ranges
  // narrower than 1 use 1e-9.
  const double tolerance = 1e-9 * std::max(1.0, std::fabs(high - low));
  // NaN would pass both comparisons, hence the isfinite test. min and max allow for a parameter
  // whose plain value falls as the normalized one rises.
  if (!std::isfinite(plain) || plain < std::min(low, high) - tolerance || plain > std::max(low, high) + tolerance) {
    *error = p.title + " takes values from " + FormatNumber(low) + " to " + FormatNumber(high) + ", not " +
             FormatNumber(plain);
    return false;
  }
  // A value accepted through the tolerance may convert to just outside 0 to 1, so it is clamped.
  double normalized = std::clamp(plugin.PlainToNormalized(p.id, plain), 0.0, 1.0);
  if (p.stepCount > 0) {
    // A stepped value must come back as itself.
    double back = plugin.NormalizedToPlain(p.id, normalized);
    if (std::fabs(back - plain) > tolerance + 1e-9) {
      *error = p.title + " takes whole steps; " + FormatNumber(plain) + " is not one (the nearest is " +
               FormatNumber(back) + ")";
      return false;
    }
  }
  out->parameter = &p;
  out->normalized = normalized;
  out->plain = plain;
  out->text = plugin.ValueText(p.id, normalized);
  return true;
}

}  // namespace

std::vector<std::string> StepTexts(const HostedPlugin& plugin, const ParameterInfo& p) {
  std::vector<std::string> texts;
  if (p.stepCount <= 0) return texts;
  // stepCount counts the intervals, so both ends are included: 3 gives four texts, at 0, 1/3, 2/3
  // and 1.
  for (Steinberg::int32 step = 0; step <= p.stepCount; ++step) {
    texts.push_back(plugin.ValueText(p.id, static_cast<double>(step) / p.stepCount));
  }
  return texts;
}

bool ResolveValue(const HostedPlugin& plugin, const ParameterInfo& p, const std::string& valueText, ResolvedValue* out,
                  std::string* error) {
  double plain = 0.0;
  // Numbers win over texts: a step displayed as "2" is not looked up by name, and a number out of
  // range fails here without trying the texts.
  if (ParseNumber(valueText, &plain)) return ResolvePlain(plugin, p, plain, out, error);
  std::vector<std::string> texts = StepTexts(plugin, p);
  const std::string wanted = Lower(Trim(valueText));
  // When two steps show the same text, the lower step is taken. A continuous parameter has no
  // texts, so the division by stepCount is not reached with zero.
  for (size_t step = 0; step < texts.size(); ++step) {
    if (Lower(texts[step]) != wanted) continue;
    double normalized = static_cast<double>(step) / p.stepCount;
    out->parameter = &p;
    out->normalized = normalized;
    out->plain = plugin.NormalizedToPlain(p.id, normalized);
    out->text = texts[step];
    return true;
  }
  if (texts.empty()) {
    *error = p.title + " takes a number, not \"" + valueText + "\"";
  } else {
    *error = p.title + " takes one of " + JoinTexts(texts) + ", not \"" + valueText + "\"";
  }
  return false;
}

bool ResolveParameter(const HostedPlugin& plugin, const std::string& title, const ParameterInfo** out,
                      std::string* error) {
  const std::string wanted = Trim(title);
  *out = plugin.FindParameter(wanted);
  if (*out) return true;
  std::vector<std::string> titles;
  std::vector<std::string> alike;
  for (const ParameterInfo& p : plugin.Parameters()) {
    titles.push_back(p.title);
    if (Lower(p.title) == Lower(wanted)) alike.push_back(p.title);
  }
  if (alike.size() > 1) {
    *error = "\"" + title + "\" could be " + JoinTexts(alike) + "; give the title with its letter case";
  } else {
    *error = "no parameter \"" + title + "\"; the parameters are " + JoinTexts(titles);
  }
  return false;
}

}  // namespace vst3host
