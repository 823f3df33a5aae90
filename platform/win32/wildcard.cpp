/*
 * Matches a name against a pattern in one loop that backtracks only to the latest '*'. The full
 * pattern is tried first, then, if it ends in ".*", the pattern without that ending, so "read*.*"
 * also accepts "readme".
 */
#include "wildcard.h"

#include <cctype>
#include <cstring>
#include <string>

namespace standin::detail {
namespace {

bool SameLetter(char a, char b) {
  return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
}

// Steps over one UTF-8 character, so that '?' takes a whole character.
const char* NextCharacter(const char* text) {
  ++text;
  while ((static_cast<unsigned char>(*text) & 0xC0) == 0x80) ++text;
  return text;
}

bool Matches(const char* pattern, const char* name) {
  const char* starPattern = nullptr;  // just after the last '*'
  const char* starName = nullptr;     // where that '*' stopped matching
  while (*name) {
    if (*pattern == '*') {
      starPattern = ++pattern;
      starName = name;
    } else if (*pattern == '?' || (*pattern && SameLetter(*pattern, *name))) {
      name = *pattern == '?' ? NextCharacter(name) : name + 1;
      ++pattern;
    } else if (starPattern) {
      pattern = starPattern;
      // The last '*' absorbs one more character and matching resumes after it: with "*ab" and
      // "aab", 'b' fails on the second 'a', so the retry starts there and succeeds.
      name = starName = NextCharacter(starName);
    } else {
      return false;
    }
  }
  while (*pattern == '*') ++pattern;
  return *pattern == '\0';
}

}  // namespace

bool MatchesWildcard(const char* pattern, const char* name) {
  if (Matches(pattern, name)) return true;
  size_t length = std::strlen(pattern);
  // The length test keeps the pointer from starting before the pattern.
  if (length < 2 || std::strcmp(pattern + length - 2, ".*") != 0) return false;
  return Matches(std::string(pattern, length - 2).c_str(), name);
}

}  // namespace standin::detail
