/*
 * Turns a channel I/O string into configuration objects. ParseChannelIOString cuts the string into
 * entries at spaces and each entry into an input and an output part at "-", then AddBuses cuts a
 * part into buses at ".". Each configuration owns its buses and passes to the caller's list once
 * it is complete.
 */
#include "framework/ChannelIO.h"

#include <climits>
#include <cstring>
#include <new>

namespace plugfw {

namespace {

bool IsAsciiDigit(char c) { return c >= '0' && c <= '9'; }

// A decimal integer at the start of [begin, end), as "%d" reads it (an optional sign, then
// digits); 0 when there is none. Values beyond the int range saturate.
int ReadInt(const char* begin, const char* end) {
  const char* p = begin;
  bool negative = false;
  if (p < end && (*p == '+' || *p == '-')) {
    negative = *p == '-';
    ++p;
  }
  long long value = 0;
  for (; p < end && IsAsciiDigit(*p); ++p) {
    // The check precedes the multiplication, so value stays far inside the long long range while
    // further digits are still consumed.
    if (value <= INT_MAX) value = value * 10 + (*p - '0');
  }
  if (negative) value = -value;
  if (value > INT_MAX) return INT_MAX;
  if (value < INT_MIN) return INT_MIN;
  return static_cast<int>(value);
}

int ReadBusChannels(const char* begin, const char* end) {
  // Only a lone "*" is a wildcard; "*2" reads as 0 and the bus is dropped.
  if (end - begin == 1 && *begin == '*') return kWildcardChannels;
  return ReadInt(begin, end);
}

// Adds the buses of one part ("2.2") of a configuration.
void AddBuses(ChannelIOConfig& config, ChannelDirection direction, const char* begin,
              const char* end) {
  // An empty part still makes one pass, reads 0 and adds nothing. The loop ends once begin steps
  // past end.
  while (begin <= end) {
    const char* stop = static_cast<const char*>(std::memchr(begin, '.', end - begin));
    if (!stop) stop = end;
    const int channels = ReadBusChannels(begin, stop);
    if (channels != 0) config.AddBus(direction, channels);
    begin = stop + 1;
  }
}

void RaiseTo(int& maximum, int value) {
  if (value > maximum) maximum = value;
}

}  // namespace

ChannelIOConfig::~ChannelIOConfig() {
  mInputBuses.Empty(true);
  mOutputBuses.Empty(true);
}

bool ChannelIOConfig::AddBus(ChannelDirection direction, int nChannels) {
  BusInfo* bus = new (std::nothrow) BusInfo;
  if (!bus) return false;
  bus->direction = direction;
  bus->nChannels = nChannels;
  if (Buses(direction).Add(bus)) return true;
  // The list did not take the bus, so it is still owned here.
  delete bus;
  return false;
}

int ChannelIOConfig::NChannels(ChannelDirection direction) const {
  int total = 0;
  // Wildcards count as negative numbers: "*.2" sums to -64 + 2 = -62.
  for (int i = 0; i < NBuses(direction); ++i) total += GetBus(direction, i)->nChannels;
  return total;
}

bool ChannelIOConfig::ContainsWildcard(ChannelDirection direction) const {
  for (int i = 0; i < NBuses(direction); ++i) {
    if (GetBus(direction, i)->nChannels == kWildcardChannels) return true;
  }
  return false;
}

int ParseChannelIOString(const char* ioString, PointerList<ChannelIOConfig>& out,
                         int& maxInputChannels, int& maxOutputChannels, int& maxInputBuses,
                         int& maxOutputBuses) {
  maxInputChannels = maxOutputChannels = maxInputBuses = maxOutputBuses = 0;
  if (!ioString) return 0;

  int count = 0;
  const char* p = ioString;
  while (*p) {
    while (*p == ' ') ++p;
    if (!*p) break;
    const char* entryEnd = p;
    while (*entryEnd && *entryEnd != ' ') ++entryEnd;

    ChannelIOConfig* config = new (std::nothrow) ChannelIOConfig;
    if (!config) break;
    // Splitting at "-" keeps minus signs away from ReadInt, so a parsed bus is negative only if
    // written "*". An entry without a dash gets input buses only.
    const char* dash = static_cast<const char*>(std::memchr(p, '-', entryEnd - p));
    AddBuses(*config, kInputDirection, p, dash ? dash : entryEnd);
    if (dash) {
      // Text after a second "-" is ignored.
      const char* outputEnd =
          static_cast<const char*>(std::memchr(dash + 1, '-', entryEnd - dash - 1));
      AddBuses(*config, kOutputDirection, dash + 1, outputEnd ? outputEnd : entryEnd);
    }
    if (!out.Add(config)) {
      // Parsing stops here, but the configurations already appended stay in the list and in the
      // count.
      delete config;
      break;
    }
    ++count;
    RaiseTo(maxInputChannels, config->NChannels(kInputDirection));
    RaiseTo(maxOutputChannels, config->NChannels(kOutputDirection));
    RaiseTo(maxInputBuses, config->NBuses(kInputDirection));
    RaiseTo(maxOutputBuses, config->NBuses(kOutputDirection));
    p = entryEnd;
  }
  return count;
}

}  // namespace plugfw
