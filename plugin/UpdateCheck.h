// The maker's version-check page: its address for a product and a version.
#pragma once

#include "framework/TextBuffer.h"

// The page address; the product key and the version fill the two %s.
constexpr const char* kVersionCheckUrlFormat =
    "https://www.drovenic.com/productversioncheck?product=%s&version=%s";

// Longest URL made, in bytes.
constexpr int kMaxVersionCheckUrlLength = 1024;

// The product key of a plug-in name: the name without a final "nogpu" (case-sensitive),
// cut to 255 bytes; a null name counts as empty.
void VersionCheckProductKey(const char* productName, plugfw::TextBuffer& key);

// url becomes the format filled with the product key and the version (a null version
// counts as empty), at most kMaxVersionCheckUrlLength bytes. False for a null format or
// when the text cannot be stored.
bool FormatVersionCheckUrl(const char* productName, const char* version, const char* urlFormat,
                           plugfw::TextBuffer& url);
