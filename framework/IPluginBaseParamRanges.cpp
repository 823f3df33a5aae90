// Parameter runs of the plug-in base: visiting, resetting, randomising, declaring,
// cloning and copying parameters by index range or by group.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "framework/IPluginBase.h"

namespace plugfw {

namespace {

// Longest width or precision a name format may give (a name holds 31 bytes).
constexpr int kMaxFormatDigits = 2;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

const char* SkipDigits(const char* p) {
  for (int n = 0; n < kMaxFormatDigits && IsDigit(*p); ++n) ++p;
  return p;
}

// True when the format consumes at most one int: "%%" anywhere, and at most one
// conversion d, i, o, u, x or X with flags and a short width and precision.
bool TakesAtMostOneInt(const char* format) {
  if (!format) return false;
  int conversions = 0;
  for (const char* p = format; *p; ++p) {
    if (*p != '%') continue;
    ++p;
    if (*p == '%') continue;
    while (*p && std::strchr("-+ #0", *p)) ++p;
    p = SkipDigits(p);
    if (*p == '.') p = SkipDigits(p + 1);
    if (!*p || !std::strchr("diouxX", *p)) return false;
    if (++conversions > 1) return false;
  }
  return true;
}

// A normalized position from 15 random bits, so 0 <= r < 1 whatever RAND_MAX is.
double RandomNormalized() {
  const float r = static_cast<float>(std::rand() & 0x7FFF) * (1.0f / 32768.0f);
  return static_cast<double>(r);
}

bool InGroup(const IParam& param, const char* group) {
  return group && std::strcmp(param.GetGroup(), group) == 0;
}

}  // namespace

void IPluginBase::ForParamInRange(int firstIdx, int lastIdx, const ParamFunc& func) {
  if (!func) return;
  const int first = std::max(firstIdx, 0);
  const int last = std::min(lastIdx, NParams() - 1);
  for (int i = first; i <= last; ++i) {
    if (IParam* param = GetParam(i)) func(i, *param);
  }
}

void IPluginBase::ForParamInGroup(const char* group, const ParamFunc& func) {
  if (!group || !func) return;
  const int count = NParams();
  for (int i = 0; i < count; ++i) {
    IParam* param = GetParam(i);
    if (param && InGroup(*param, group)) func(i, *param);
  }
}

void IPluginBase::DefaultParamValues() { DefaultParamValues(0, NParams() - 1); }

void IPluginBase::DefaultParamValues(int firstIdx, int lastIdx) {
  ForParamInRange(firstIdx, lastIdx, [](int, IParam& param) { param.SetToDefault(); });
}

void IPluginBase::DefaultParamValues(const char* group) {
  ForParamInGroup(group, [](int, IParam& param) { param.SetToDefault(); });
}

void IPluginBase::RandomiseParamValues() { RandomiseParamValues(0, NParams() - 1); }

void IPluginBase::RandomiseParamValues(int firstIdx, int lastIdx) {
  ForParamInRange(firstIdx, lastIdx,
                  [](int, IParam& param) { param.SetNormalized(RandomNormalized()); });
}

void IPluginBase::RandomiseParamValues(const char* group) {
  ForParamInGroup(group, [](int, IParam& param) { param.SetNormalized(RandomNormalized()); });
}

void IPluginBase::PrintParamValues() {
  ForParamInRange(0, NParams() - 1, [](int, IParam& param) { param.PrintDetails(); });
}

bool IPluginBase::InitParamRange(int firstIdx, int lastIdx, int countStart, const char* nameFormat,
                                 double defaultVal, double minVal, double maxVal, double step,
                                 const char* label, int flags, const char* group,
                                 const IParam::Shape& shape, ParamUnit unit,
                                 IParam::DisplayFunc displayFunc) {
  if (!TakesAtMostOneInt(nameFormat)) return false;
  ForParamInRange(firstIdx, lastIdx, [&](int paramIdx, IParam& param) {
    const long long count =
        static_cast<long long>(countStart) + (static_cast<long long>(paramIdx) - firstIdx);
    char name[kParamTextSize * 2] = {};
    // The format was checked above: it takes one int at most.
    if (std::snprintf(name, kParamTextSize + 1, nameFormat, static_cast<int>(count)) < 0) {
      name[0] = '\0';
    }
    param.InitDouble(name, defaultVal, minVal, maxVal, step, label, flags, group, shape, unit,
                     displayFunc);
  });
  return true;
}

void IPluginBase::CloneParamRange(int cloneFirstIdx, int cloneLastIdx, int firstIdx,
                                  const char* searchText, const char* replaceText,
                                  const char* newGroup) {
  const long long offset = static_cast<long long>(firstIdx) - cloneFirstIdx;
  ForParamInRange(cloneFirstIdx, cloneLastIdx, [&](int sourceIdx, IParam& source) {
    const long long destIdx = sourceIdx + offset;
    IParam* dest =
        (destIdx >= 0 && destIdx < NParams()) ? GetParam(static_cast<int>(destIdx)) : nullptr;
    if (!dest) return;
    // Read first: a clone onto itself restarts from the default.
    const double value = source.Value();
    dest->InitFromOther(source, searchText, replaceText, newGroup);
    dest->Set(value);
  });
}

void IPluginBase::CopyParamValues(int firstIdx, int destFirstIdx, int count) {
  const long long n = NParams();
  const long long kFirst =
      std::max({0LL, -static_cast<long long>(firstIdx), -static_cast<long long>(destFirstIdx)});
  const long long kLast =
      std::min({static_cast<long long>(count) - 1, n - 1 - firstIdx, n - 1 - destFirstIdx});
  for (long long k = kFirst; k <= kLast; ++k) {
    const IParam* source = GetParam(static_cast<int>(firstIdx + k));
    IParam* dest = GetParam(static_cast<int>(destFirstIdx + k));
    if (source && dest) dest->Set(source->Value());
  }
}

void IPluginBase::CopyParamValues(const char* fromGroup, const char* toGroup) {
  if (!fromGroup || !toGroup) return;
  const int count = NParams();
  // A parameter of fromGroup is only ever a source, so the pairs are disjoint.
  auto nextSource = [&](int from) {
    while (from < count && !(GetParam(from) && InGroup(*GetParam(from), fromGroup))) ++from;
    return from;
  };
  auto nextTarget = [&](int from) {
    while (from < count) {
      const IParam* param = GetParam(from);
      if (param && InGroup(*param, toGroup) && !InGroup(*param, fromGroup)) break;
      ++from;
    }
    return from;
  };
  for (int a = nextSource(0), b = nextTarget(0); a < count && b < count;
       a = nextSource(a + 1), b = nextTarget(b + 1)) {
    GetParam(b)->Set(GetParam(a)->Value());
  }
}

}  // namespace plugfw
