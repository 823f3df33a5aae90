// Parameter values as a person gives them: a parameter title and a plain value or the
// text the plug-in shows for a value. Converted to normalized values by the plug-in itself.
#pragma once

#include <string>
#include <vector>

#include "hosts/cli/CommandLine.h"
#include "hosts/vst3/HostedPlugin.h"

namespace vst3host {

struct ResolvedValue {
  const ParameterInfo* parameter = nullptr;
  double normalized = 0.0;
  double plain = 0.0;
  std::string text;  // the plug-in's display text of the value
};

// Resolves `valueText` for the parameter: a number is a plain value, which must lie within
// the parameter's range and, for stepped parameters, on a step; any other text must be one
// of the parameter's value texts (ignoring letter case). False with a message otherwise.
bool ResolveValue(const HostedPlugin& plugin, const ParameterInfo& parameter, const std::string& valueText,
                  ResolvedValue* out, std::string* error);

// Resolves a parameter title; false with a message naming the choices when there is none.
bool ResolveParameter(const HostedPlugin& plugin, const std::string& title, const ParameterInfo** out,
                      std::string* error);

// The texts of every step of a stepped parameter, in step order; empty for continuous ones.
std::vector<std::string> StepTexts(const HostedPlugin& plugin, const ParameterInfo& parameter);

// A number in the "C" format, the whole text; false for anything else.
using hostcli::ParseNumber;

}  // namespace vst3host
