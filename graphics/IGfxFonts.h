// Platform fonts: what the window layer makes from font bytes or a face name, for the back end
// to turn into its own font face.
#pragma once

#include <memory>

#include "graphics/IFontInfo.h"

namespace plugfw {
namespace gfx {

class PlatformFont {
 public:
  explicit PlatformFont(bool system) : mSystem(system) {}
  PlatformFont(const PlatformFont&) = delete;
  PlatformFont& operator=(const PlatformFont&) = delete;
  virtual ~PlatformFont() = default;

  // The platform's handle of the font (a Windows font handle); null in the base.
  virtual void* GetDescriptor() { return nullptr; }
  // The font's bytes with its face chosen; the base gives none (face index -1).
  virtual std::unique_ptr<IFontData> GetFontData() { return std::make_unique<IFontData>(); }
  bool IsSystem() const { return mSystem; }

 private:
  bool mSystem;
};

}  // namespace gfx
}  // namespace plugfw
