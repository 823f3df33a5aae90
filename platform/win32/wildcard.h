// File-name patterns of the find functions.
#pragma once

namespace standin::detail {

// '*' matches any run, '?' one character; ASCII letters compare without case. As on Windows,
// a pattern ending in ".*" also matches the name without that ending ("*.*" matches all).
bool MatchesWildcard(const char* pattern, const char* name);

}  // namespace standin::detail
