// Offscreen layers: start, push, end, the cache check, drawing a layer, and the drop shadow.
#include <cmath>
#include <vector>

#include "controls/IControl.h"
#include "graphics/IGfx.h"

namespace plugfw {
namespace gfx {
namespace {

// The kernel is symmetric, so k holds the centre weight and one side; the normaliser counts the
// side weights twice.
struct BlurKernel {
  std::vector<int> k;
  int normaliser = 0;
};

// Weights follow a Gaussian whose standard deviation is a third of size. Size 3 gives f = 0.5,
// weights 255, 155 and 35, and a normaliser of 255 + 2 * (155 + 35) = 635. The size must be above
// 0, or k[0] would not exist.
BlurKernel MakeKernel(float size) {
  const float f = 4.5f / (size * size);
  const int n = int(std::ceil(size));
  BlurKernel kernel;
  kernel.k.resize(size_t(n));
  for (int i = 0; i < n; ++i) kernel.k[size_t(i)] = int(uint8_t(std::lround(std::exp(-float(i * i) * f) * 255.f)));
  kernel.normaliser = kernel.k[0];
  for (int i = 1; i < n; ++i) kernel.normaliser += 2 * kernel.k[size_t(i)];
  return kernel;
}

// One pass of the separable blur over `lines` lines of `length` samples (4 bytes apart),
// written transposed: sample x of line y goes to out + x * outStep + y * 4.
void GaussianBlurSwap(uint8_t* out, const uint8_t* in, const BlurKernel& kernel, int length, int lines,
                      long outStep, long inLineStep) {
  const int n = int(kernel.k.size());
  for (int y = 0; y < lines; ++y) {
    const uint8_t* line = in + inLineStep * y;
    int run = 0;  // equal consecutive samples ending at x + n - 1
    for (int x = 0; x < length; ++x) {
      const int ahead = x + n - 1;
      // Counting starts at sample n - 1, so the run may be shorter than the true one but not
      // longer. For n = 3 the shortcut needs five equal samples, x - 2 to x + 2, and can first
      // apply at x = 4.
      if (ahead < length) run = (ahead > 0 && line[4 * ahead] == line[4 * (ahead - 1)]) ? run + 1 : 1;
      unsigned value;
      if (x - (n - 1) >= 0 && ahead < length && run >= 2 * n - 1) {
        value = line[4 * x];  // the whole window holds one value
      } else {
        // Samples beyond the line's ends add nothing, yet the divisor stays the full normaliser,
        // so they count as zero and the edge fades. With weights 255, 155, 35 and a long line of
        // 255s, x = 0 gives 445 * 255 / 635 = 178.
        unsigned sum = unsigned(kernel.k[0]) * line[4 * x];
        for (int m = 1; m < n; ++m) {
          if (x - m >= 0) sum += unsigned(kernel.k[size_t(m)]) * line[4 * (x - m)];
          if (x + m < length) sum += unsigned(kernel.k[size_t(m)]) * line[4 * (x + m)];
        }
        value = sum / unsigned(kernel.normaliser);
      }
      out[long(x) * outStep + long(y) * 4] = uint8_t(value > 255 ? 255 : value);
    }
  }
}

}  // namespace

// The size is in units, not pixels: 300 pixels at scale 2 give 150, with fractions cut off. The
// layer still holds the bitmap that the result points to.
IBitmap ILayer::GetBitmap() const {
  const APIBitmap* api = mBitmap.get();
  if (api == nullptr) return IBitmap();
  const float scale = api->GetScale();
  return IBitmap(mBitmap.get(), int32_t(float(api->GetWidth()) / scale), int32_t(float(api->GetHeight()) / scale),
                 1, false, "");
}

void IGfx::StartLayer(IControl* control, const IRect& r, bool cacheable) {
  const float s = GetTotalScale();
  const double inverse = 1.0 / double(s);
  const IRect aligned(float(std::floor(r.L * s) * inverse), float(std::floor(r.T * s) * inverse),
                      float(std::ceil(r.R * s) * inverse), float(std::ceil(r.B * s) * inverse));
  // The extent is rounded up to whole units before it is scaled, so the bitmap can be larger than
  // the aligned bounds. A width of 10.2 from 0 at s = 1.5 aligns to about 10.67, becomes 11 units,
  // then 16.5 and finally 17 pixels.
  const int pixelWidth = int(std::ceil(std::ceil(aligned.R - aligned.L) * s));
  const int pixelHeight = int(std::ceil(std::ceil(aligned.B - aligned.T) * s));
  APIBitmap* bitmap = CreateAPIBitmap(pixelWidth, pixelHeight, GetScreenScale(), GetDrawScale(), cacheable);
  const IRect controlRect = control ? control->GetRECT() : IRect();
  PushLayer(new ILayer(bitmap, aligned, control, controlRect));
}

// The stack holds raw pointers and owns the layer until PopLayer hands it back. UpdateLayer
// follows the push so that the transform, clip and path calls after it apply to the new layer.
void IGfx::PushLayer(ILayer* layer) {
  if (layer == nullptr) return;
  mLayers.push_back(layer);
  UpdateLayer();
  PathTransformReset();
  PathClipRegion(layer->Bounds());
  PathClear();
}

// Ownership moves from the handle to the stack, leaving the handle null until the caller stores
// the result of EndLayer.
void IGfx::PushLayer(ILayerHandle& layer) {
  if (layer) PushLayer(layer.release());
}

ILayer* IGfx::PopLayer() {
  ILayer* layer = nullptr;
  if (!mLayers.empty()) {
    layer = mLayers.back();
    mLayers.pop_back();
  }
  UpdateLayer();
  PathTransformReset();
  PathClipRegion();
  PathClear();
  return layer;
}

ILayerHandle IGfx::EndLayer() { return ILayerHandle(PopLayer()); }

// A false result tells the caller to draw the layer again.
bool IGfx::CheckLayer(const ILayerHandle& layer) {
  if (!layer || layer->GetAPIBitmap() == nullptr) return false;
  IControl* control = layer->GetControl();
  if (control && control->GetRECT() != layer->GetControlRECT()) {
    // The new rectangle is stored along with the invalidation, so the next check compares against
    // it and does not invalidate again for the same move.
    layer->SetControlRECT(control->GetRECT());
    layer->Invalidate();
  }
  if (layer->IsInvalid()) return false;
  const APIBitmap* bitmap = layer->GetAPIBitmap();
  return bitmap->GetDrawScale() == GetDrawScale() && bitmap->GetScale() == GetScreenScale();
}

void IGfx::DrawLayer(const ILayerHandle& layer, const IBlend* blend) {
  if (!layer) return;
  PathTransformSave();
  // Layer bounds are already in the coordinates of the untransformed context, so a transform left
  // in force would move the layer a second time.
  PathTransformReset();
  DrawBitmap(layer->GetBitmap(), layer->Bounds(), 0, 0, blend);
  PathTransformRestore();
}

void IGfx::DrawFittedLayer(const ILayerHandle& layer, const IRect& r, const IBlend* blend) {
  if (!layer) return;
  const IRect& bounds = layer->Bounds();
  PathTransformSave();
  // The current transform is kept and added to. Bounds 100 wide fitted to r.L = 20 and width 50
  // scale by 0.5, so 0 to 100 lands on 20 to 70.
  PathTransformTranslate(r.L, r.T);
  PathTransformScale(r.W() / bounds.W(), r.H() / bounds.H());
  DrawBitmap(layer->GetBitmap(), IRect(0.f, 0.f, bounds.W(), bounds.H()), 0, 0, blend);
  PathTransformRestore();
}

void IGfx::DrawRotatedLayer(const ILayerHandle& layer, double angle) {
  if (!layer) return;
  PathTransformSave();
  PathTransformReset();
  DrawRotatedBitmap(layer->GetBitmap(), layer->Bounds().MW(), layer->Bounds().MH(), angle);
  PathTransformRestore();
}

void IGfx::ApplyLayerDropShadow(const ILayerHandle& layer, const IShadow& shadow) {
  if (!layer || layer->GetAPIBitmap() == nullptr) return;
  HeapBuffer pixels;
  GetLayerBitmapData(layer, pixels);
  const APIBitmap* bitmap = layer->GetAPIBitmap();
  const int width = bitmap->GetWidth(), height = bitmap->GetHeight();
  const int bytes = pixels.GetSize();
  if (bytes <= 0 || width <= 0 || height <= 0) return;
  HeapBuffer temp;
  if (temp.Resize(bytes) == nullptr || temp.GetSize() != bytes) return;
  const int a = AlphaChannelIndex();
  // The added 1 makes a blur of 0 a single-weight kernel, which copies the alpha unchanged. A blur
  // of 4 at draw scale 1 and screen scale 2 gives 9.
  float size = shadow.mBlurSize * bitmap->GetDrawScale() * bitmap->GetScale() + 1.f;
  if (size < 1.f) size = 1.f;
  const BlurKernel kernel = MakeKernel(size);
  const long rowStep = bytes / height, columnStep = bytes / width;
  auto* data = static_cast<uint8_t*>(pixels.Get());
  auto* mid = static_cast<uint8_t*>(temp.Get());
  const bool flipped = FlipsBitmapRows();
  // For flipped rows the first pass starts at the last row and steps backwards, so the blurred
  // mask comes out with its rows in the opposite order to the input.
  const uint8_t* firstIn = flipped ? data + a + rowStep * (height - 1) : data + a;
  GaussianBlurSwap(mid + a, firstIn, kernel, width, height, columnStep, flipped ? -rowStep : rowStep);
  // The first pass left the image transposed in mid, with columnStep bytes per line; this pass
  // blurs the other direction and transposes it back, hence the swapped lengths and steps.
  GaussianBlurSwap(data + a, mid + a, kernel, height, width, rowStep, columnStep);
  ApplyShadowMask(layer, pixels, shadow);
}

}  // namespace gfx
}  // namespace plugfw
