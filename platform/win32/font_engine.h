// The process's one FreeType library, behind its own lock: faces are opened and closed under it.
#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H

#include <mutex>

namespace standin::detail {

struct FontEngine {
  std::mutex lock;
  FT_Library library = nullptr;  // null when FreeType could not start
};

// Never destroyed: cairo may release faces made from it at any time.
FontEngine& Fonts();

}  // namespace standin::detail
