/*
 * Hashes a resource's name and its scale, rounded to one decimal, into one cache key.
 */
#include "graphics/ResourceCache.h"

namespace plugfw {
namespace gfx {

uint64_t ResourceKeyHash(const char* name, double scale) {
  uint64_t hash = 0xcbf29ce484222325ull;
  auto mix = [&hash](const char* begin, const char* end) {
    for (const char* p = begin; p != end; ++p) {
      hash ^= static_cast<unsigned char>(*p);
      hash *= 0x100000001b3ull;
    }
  };
  mix(name, name + std::strlen(name));
  // "-%.1fx" in the "C" format whatever the process's locale.
  char number[64] = "-";
  // The range stops one byte short so the closing x fits; a number too long for it is left out of
  // the key.
  const auto written = std::to_chars(number + 1, number + sizeof(number) - 1, scale, std::chars_format::fixed, 1);
  char* end = written.ec == std::errc() ? written.ptr : number + 1;
  *end++ = 'x';
  mix(number, end);
  return hash;
}

}  // namespace gfx
}  // namespace plugfw
