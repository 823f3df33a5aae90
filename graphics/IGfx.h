// The editor's drawing and window object. One exists per open editor; it owns every
// control, dispatches events to them, and implements the drawing operations that can be
// built on a few back-end primitives. The drawing back end fills the path, bitmap and
// text primitives; the window layer fills the window, mouse, clipboard, dialog, menu and
// text-entry primitives. Everything here runs on the editor's UI thread.
#pragma once

#include <cstdint>
#include <functional>
#include <unordered_map>
#include <vector>

#include "controls/IBuiltInControls.h"
#include "controls/IControl.h"
#include "framework/PointerList.h"
#include "framework/Resources.h"
#include "framework/TextBuffer.h"
#include "graphics/IDrawingTypes.h"
#include "graphics/IGfxEventTypes.h"
#include "graphics/IGfxStructs.h"
#include "graphics/ILayer.h"
#include "graphics/IPopupMenu.h"
#include "graphics/IRectList.h"
#include "graphics/ResourceCache.h"

namespace plugfw {
namespace gfx {

class IGEditorDelegate;
class PlatformFont;

// The parsed SVG image an SVG cache entry owns.
struct SVGHolder {
  explicit SVGHolder(plugsvg::Image&& image) : mImage(std::move(image)) {}
  plugsvg::Image mImage;
};


// Completion of a message box: the button pressed.
using IMsgBoxCompletionHandlerFunc = std::function<void(int result)>;
// Completion of the colour chooser.
using IColorPickerHandlerFunc = std::function<void(const IColor& color)>;

class IGfx {
 public:
  // Resizer modes of the corner resizer.
  static constexpr int kResizerModeScale = 0;
  static constexpr int kResizerModeSize = 1;
  // Frame rate used when a request is below 1.
  static constexpr int kDefaultFPS = 60;
  // The window-wide draw-scale limits start as these factors of the initial scale.
  static constexpr float kMinScaleFactor = 0.5f;
  static constexpr float kMaxScaleFactor = 2.f;

  // Records width, height and scale as the delegate's remembered editor size.
  IGfx(IGEditorDelegate& delegate, int width, int height, int fps = kDefaultFPS,
       float scale = 1.f);
  IGfx(const IGfx&) = delete;
  IGfx& operator=(const IGfx&) = delete;
  // Deletes every control; the cursor is not shown again from here.
  virtual ~IGfx();

  // ---- Frame loop (IGfxFrame.cpp) ----
  // Runs the per-frame hook and the animations, and adds each dirty control's rectangle
  // grown by 0.75 to the list; true when any control was dirty.
  bool IsDirty(IRectList& rects);
  // Draws the controls within the rectangles (editor units), aligned to device pixels.
  void Draw(IRectList& rects);
  void DrawControlsInRect(const IRect& rect, float scale);
  void DrawControl(IControl* control, const IRect& dirty, float scale);
  virtual void BeginFrame();
  virtual void OnViewOpened() {}
  virtual void OnViewClosed() {}
  virtual void EndFrame() {}
  void SetUnionDrawing(bool unionDrawing);
  using FrameHook = std::function<void()>;
  void SetFrameHook(FrameHook hook) { mFrameHook = std::move(hook); }

  // ---- Drawing built on the back end's primitives (IGfxDrawing.cpp) ----
  virtual void DrawBitmap(const IBitmap& bitmap, const IRect& dest, int srcX, int srcY,
                          const IBlend* blend = nullptr) = 0;
  virtual IColor GetPixelColor(int x, int y) = 0;
  virtual void* GetDrawContext() = 0;
  virtual const char* GetDrawingBackendName() = 0;
  virtual bool IsBitmapFormatSupported(const char* extension) const = 0;

  // Path shapes: each adds to the current path.
  void PathRect(const IRect& r);
  void PathRoundRect(const IRect& r, float tl, float tr, float br, float bl);
  void PathRoundRect(const IRect& r, float radius) { PathRoundRect(r, radius, radius, radius, radius); }
  void PathCircle(float cx, float cy, float r);
  void PathEllipse(float cx, float cy, float r1, float r2, float angle = 0.f);
  void PathEllipse(const IRect& r) { PathEllipse(r.MW(), r.MH(), r.W() / 2.f, r.H() / 2.f); }
  void PathConvexPolygon(const float* x, const float* y, int n);
  void PathTriangle(float x1, float y1, float x2, float y2, float x3, float y3);
  void PathRadialLine(float cx, float cy, float angle, float r1, float r2);

  // Stroke and fill operations: each clears the path, builds the shape and strokes or fills.
  virtual void DrawLine(const IColor& c, float x1, float y1, float x2, float y2,
                        const IBlend* blend = nullptr, float thickness = 1.f);
  virtual void DrawDottedLine(const IColor& c, float x1, float y1, float x2, float y2,
                              const IBlend* blend = nullptr, float thickness = 1.f, float dashLen = 2.f);
  virtual void DrawTriangle(const IColor& c, float x1, float y1, float x2, float y2, float x3, float y3,
                            const IBlend* blend = nullptr, float thickness = 1.f);
  virtual void FillTriangle(const IColor& c, float x1, float y1, float x2, float y2, float x3, float y3,
                            const IBlend* blend = nullptr);
  virtual void DrawRect(const IColor& c, const IRect& r, const IBlend* blend = nullptr, float thickness = 1.f);
  virtual void FillRect(const IColor& c, const IRect& r, const IBlend* blend = nullptr);
  virtual void PatternFillRect(const IPattern& pattern, const IRect& r, const IBlend* blend = nullptr);
  virtual void DrawDottedRect(const IColor& c, const IRect& r, const IBlend* blend = nullptr,
                              float thickness = 1.f, float dashLen = 2.f);
  virtual void DrawRoundRectCorners(const IColor& c, const IRect& r, float tl, float tr, float br, float bl,
                                    const IBlend* blend = nullptr, float thickness = 1.f);
  virtual void FillRoundRectCorners(const IColor& c, const IRect& r, float tl, float tr, float br, float bl,
                                    const IBlend* blend = nullptr);
  virtual void DrawRoundRect(const IColor& c, const IRect& r, float radius = 5.f, const IBlend* blend = nullptr,
                             float thickness = 1.f);
  virtual void FillRoundRect(const IColor& c, const IRect& r, float radius = 5.f, const IBlend* blend = nullptr);
  virtual void DrawArc(const IColor& c, float cx, float cy, float r, float a1, float a2,
                       const IBlend* blend = nullptr, float thickness = 1.f);
  virtual void FillArc(const IColor& c, float cx, float cy, float r, float a1, float a2,
                       const IBlend* blend = nullptr);
  virtual void DrawCircle(const IColor& c, float cx, float cy, float r, const IBlend* blend = nullptr,
                          float thickness = 1.f);
  virtual void FillCircle(const IColor& color, float cx, float cy, float r, const IBlend* blend = nullptr);
  virtual void DrawEllipse(const IColor& c, const IRect& r, const IBlend* blend = nullptr, float thickness = 1.f);
  virtual void FillEllipse(const IColor& c, const IRect& r, const IBlend* blend = nullptr);
  virtual void DrawRotatedEllipse(const IColor& c, float cx, float cy, float r1, float r2, float angle,
                                  const IBlend* blend = nullptr, float thickness = 1.f);
  virtual void FillRotatedEllipse(const IColor& c, float cx, float cy, float r1, float r2, float angle,
                                  const IBlend* blend = nullptr);
  virtual void DrawConvexPolygon(const IColor& c, const float* x, const float* y, int n,
                                 const IBlend* blend = nullptr, float thickness = 1.f);
  virtual void FillConvexPolygon(const IColor& c, const float* x, const float* y, int n,
                                 const IBlend* blend = nullptr);
  virtual void DrawPoint(const IColor& c, float x, float y, const IBlend* blend = nullptr);
  virtual void DrawGrid(const IColor& c, const IRect& r, float xStep, float yStep, const IBlend* blend = nullptr,
                        float thickness = 1.f);
  virtual void DrawData(const IColor& c, const IRect& r, const float* values, int n, const float* xPositions,
                        const IBlend* blend = nullptr, float thickness = 1.f);
  void DrawHorizontalLine(const IColor& c, const IRect& r, float yFraction, const IBlend* blend = nullptr,
                          float thickness = 1.f);
  void DrawVerticalLine(const IColor& c, const IRect& r, float xFraction, const IBlend* blend = nullptr,
                        float thickness = 1.f);
  void DrawHorizontalLine(const IColor& c, float y, float x1, float x2, const IBlend* blend = nullptr,
                          float thickness = 1.f);
  void DrawVerticalLine(const IColor& c, float x, float y1, float y2, const IBlend* blend = nullptr,
                        float thickness = 1.f);
  void DrawRadialLine(const IColor& c, float cx, float cy, float angle, float r1, float r2,
                      const IBlend* blend = nullptr, float thickness = 1.f);

  // The current transform and its stack; every change is applied at once.
  void PathTransformSave();
  void PathTransformRestore();
  void PathTransformReset(bool clearStack = false);
  void PathTransformTranslate(float x, float y);
  void PathTransformScale(float x, float y);
  void PathTransformScale(float s) { PathTransformScale(s, s); }
  void PathTransformRotate(float degrees);
  void PathTransformSkew(float xDegrees, float yDegrees);
  void PathTransformMatrix(const IMatrix& m);
  const IMatrix& GetTransform() const { return mTransform; }
  // Clips to the rectangle within the top layer or the control clip (empty: that base).
  void PathClipRegion(const IRect& r = IRect());

  // Bitmaps.
  void DrawFittedBitmap(const IBitmap& bitmap, const IRect& r, const IBlend* blend = nullptr);
  void DrawRotatedBitmap(const IBitmap& bitmap, float cx, float cy, double angle, const IBlend* blend = nullptr);
  // Frames are numbered from 1.
  void DrawBitmapFrame(const IBitmap& bitmap, const IRect& r, int frame, const IBlend* blend = nullptr);
  void DrawBitmapText(const IBitmap& bitmap, const IRect& r, const ITextStyle& style, const IBlend* blend,
                      const char* text, bool vCenter = true, bool multiline = false, int charWidth = 6,
                      int charHeight = 12, int charOffset = 0);

  // Text.
  void DrawText(const ITextStyle& style, const char* text, const IRect& r, const IBlend* blend = nullptr);
  void DrawTextAtPoint(const ITextStyle& style, const char* text, float x, float y, const IBlend* blend = nullptr);
  float MeasureText(const ITextStyle& style, const char* text, IRect& bounds);
  void TextAlignmentOffsets(const ITextStyle& style, const IRect& target, IRect& measured, float& dx, float& dy);
  void AlignMeasuredText(const ITextStyle& style, const IRect& target, IRect& measured);

  // SVG images.
  void DrawSVG(const ISVG& svg, const IRect& r, const IBlend* blend = nullptr);
  void DrawRotatedSVG(const ISVG& svg, float cx, float cy, float width, float height, double angle,
                      const IBlend* blend = nullptr);
  static IPattern PatternFromSVGPaint(const plugsvg::Paint& paint, float opacity);
  // The parameter along b where the lines a1-a2 and b1-b2 cross; NaN when parallel.
  static double SegmentIntersection(double a1x, double a1y, double a2x, double a2y, double b1x, double b1y,
                                    double b2x, double b2y);

  // ---- Layers and drop shadow (IGfxLayers.cpp) ----
  void StartLayer(IControl* control, const IRect& r, bool cacheable = false);
  void PushLayer(ILayer* layer);
  void PushLayer(ILayerHandle& layer);
  ILayerHandle EndLayer();
  ILayer* PopLayer();
  bool CheckLayer(const ILayerHandle& layer);
  void DrawLayer(const ILayerHandle& layer, const IBlend* blend = nullptr);
  void DrawFittedLayer(const ILayerHandle& layer, const IRect& r, const IBlend* blend = nullptr);
  void DrawRotatedLayer(const ILayerHandle& layer, double angle);
  void ApplyLayerDropShadow(const ILayerHandle& layer, const IShadow& shadow);
  virtual void DrawDropShadow(const IRect&, float, float, float, float) {}
  int LayerCount() const { return int(mLayers.size()); }
  ILayer* TopLayer() const { return mLayers.empty() ? nullptr : mLayers.back(); }

  // ---- Resources and the shared caches (IGfxResources.cpp) ----
  // Target scale 0 means the screen scale.
  virtual IBitmap LoadBitmap(const char* name, int nStates = 1, bool framesAreHorizontal = false,
                             int targetScale = 0);
  virtual IBitmap LoadBitmapFromData(const char* name, const uint8_t* data, int size, int nStates = 1,
                                     bool framesAreHorizontal = false, int targetScale = 0);
  IBitmap GetScaledBitmap(const IBitmap& bitmap);
  virtual IBitmap ScaleBitmap(const IBitmap& bitmap, const char* name, int targetScale);
  virtual void RetainBitmap(const IBitmap& bitmap, const char* name);
  virtual void ReleaseBitmap(const IBitmap& bitmap);
  virtual ISVG LoadSVG(const char* name, const char* units = "px", float dpi = 72.f);
  virtual ISVG LoadSVGFromData(const char* name, const void* data, int size, const char* units = "px",
                               float dpi = 72.f);
  virtual bool LoadResource(const char* name, const char* type, HeapBuffer& out);
  virtual bool LoadFont(const char* fontID, const char* fileNameOrResID);
  virtual bool LoadFontFromData(const char* fontID, const void* data, int size);
  bool LoadInstalledFont(const char* fontID, const char* faceName, int style);
  ResourceLocation LocateScaledImage(const char* name, const char* type, TextBuffer& location, int targetScale,
                                      int& foundScale);
  APIBitmap* FindCachedBitmapAnyScale(const char* name, int targetScale, int& foundScale);
  // The caches every graphics object of the process shares.
  static ResourceCache<APIBitmap>& BitmapCache();
  static ResourceCache<SVGHolder>& SVGCache();
  // Each graphics object uses the bitmap and SVG caches for its whole life (bitmap lock first).
  static void RetainSharedCaches();
  static void ReleaseSharedCaches();

  // Back-end and platform slots of resource loading.
  virtual APIBitmap* LoadAPIBitmap(const char* location, int scale, ResourceLocation kind, const char* ext) {
    static_cast<void>(location), static_cast<void>(scale), static_cast<void>(kind), static_cast<void>(ext);
    return nullptr;
  }
  virtual APIBitmap* LoadAPIBitmapFromData(const char*, const uint8_t*, int, int) { return nullptr; }
  virtual APIBitmap* CreateAPIBitmap(int, int, float, float, bool) { return nullptr; }
  virtual bool LoadAPIFont(const char*, PlatformFont&) { return false; }
  virtual PlatformFont* LoadPlatformFont(const char*, const char*) { return nullptr; }
  virtual PlatformFont* LoadPlatformFontFromData(const char*, const void*, int) { return nullptr; }
  virtual PlatformFont* LoadPlatformFontByName(const char*, const char*, int) { return nullptr; }
  virtual void CachePlatformFont(const char*, PlatformFont&) {}
  virtual void GetLayerBitmapData(const ILayerHandle&, HeapBuffer& data) { data.Resize(0); }
  virtual void ApplyShadowMask(const ILayerHandle&, HeapBuffer&, const IShadow&) {}
  virtual void ApplyLayerEffect() {}
  virtual int AlphaChannelIndex() const { return 3; }
  virtual bool FlipsBitmapRows() const { return false; }

  // ---- Back-end primitives ----
  virtual void UpdateLayer() {}
  // Text primitives of the back end.
  virtual void DoDrawText(const ITextStyle&, const char*, const IRect&, const IBlend*) {}
  virtual float DoMeasureText(const ITextStyle&, const char*, IRect& bounds) {
    bounds = IRect();
    return 0.f;
  }
  virtual bool HasPathSupport() const { return true; }
  virtual void PathClear() = 0;
  virtual void PathClose() = 0;
  // Angles in degrees, 0 pointing up, growing clockwise.
  virtual void PathArc(float cx, float cy, float r, float a1, float a2, int winding = 0) = 0;
  virtual void PathMoveTo(float x, float y) = 0;
  virtual void PathLineTo(float x, float y) = 0;
  virtual void PathSetWinding(bool) {}
  virtual void PathCubicBezierTo(float c1x, float c1y, float c2x, float c2y, float x2,
                                 float y2) = 0;
  virtual void PathQuadraticBezierTo(float cx, float cy, float x2, float y2) = 0;
  virtual void PathStroke(const IPattern& pattern, float thickness,
                          const IStrokeOptions& options = IStrokeOptions(),
                          const IBlend* blend = nullptr) = 0;
  virtual void PathFill(const IPattern& pattern, const IFillOptions& options = IFillOptions(),
                        const IBlend* blend = nullptr) = 0;
  virtual void SetTransform(const IMatrix& matrix) = 0;
  virtual void AfterDrawControl(const IRect&) {}
  virtual void SetClipRegion(const IRect& rect) = 0;

  // ---- Window and platform services ----
  virtual void AttachPlatformView(const IRect&, void*) {}
  virtual void RemovePlatformView(void*) {}
  // The mouse position in editor units.
  virtual void GetMouseLocation(float& x, float& y) const = 0;
  virtual void HideMouseCursor(bool hide = true, bool lock = true) = 0;
  virtual void MoveMouseCursor(float x, float y) = 0;
  // Stores the new cursor shape; returns the previous one.
  virtual ECursorShape SetMouseCursor(ECursorShape cursorType = kArrowCursor);
  virtual void ForceEndUserEdit() = 0;
  virtual void* OpenWindow(void* parentWindow) = 0;
  virtual void CloseWindow() = 0;
  virtual void* GetWindow() = 0;
  virtual bool WindowIsOpen() { return GetWindow() != nullptr; }
  virtual bool GetTextFromClipboard(TextBuffer& text) = 0;
  virtual bool SetTextInClipboard(const char* text) = 0;
  virtual void UpdateTooltips() = 0;
  virtual int ShowMessageBox(const char* text, const char* caption, int buttons,
                             IMsgBoxCompletionHandlerFunc completion = nullptr) = 0;
  virtual void PromptForFile(TextBuffer& fileName, TextBuffer& path, int action,
                             const char* extensions) = 0;
  virtual void PromptForDirectory(TextBuffer& path) = 0;
  virtual bool PromptForColor(IColor& color, const char* title,
                              IColorPickerHandlerFunc completion = nullptr) = 0;
  virtual bool OpenURL(const char* url, const char* windowTitle = nullptr,
                       const char* confirmText = nullptr, const char* errorText = nullptr) = 0;
  virtual const char* GetPlatformName() const { return ""; }
  virtual bool RevealPathInExplorer(const char*, bool) { return false; }
  virtual void SetPlatformModule(void*) {}
  virtual void* GetPlatformModule() { return nullptr; }
  // Stores the window's drawing context (the back end also makes its surface).
  virtual void SetPlatformContext(void* context) { mPlatformContext = context; }
  // Hooks of a platform's drawing context; empty here and nothing calls them.
  virtual void PlatformContextHook(void* context) { static_cast<void>(context); }
  virtual const char* GetBundleID() const { return ""; }
  virtual void ActivateContext() {}
  virtual void DeactivateContext() {}
  // Opens a native edit box; the text comes back through SetControlValueAfterTextEdit.
  virtual void CreatePlatformTextEntry(int paramIdx, const ITextStyle& text, const IRect& bounds,
                                       int length, const char* str) = 0;
  // Shows a native menu; returns the menu holding the chosen item (null: none), or sets
  // isAsync when the choice arrives later through SetControlValueAfterPopupMenu.
  virtual IPopupMenu* CreatePlatformPopupMenu(IPopupMenu& menu, const IRect& bounds,
                                              bool& isAsync) = 0;
  virtual bool PlatformSupportsMultiTouch() const { return false; }
  virtual float GetPlatformWindowScale() const { return 1.f; }
  virtual void PlatformResize(bool) {}
  virtual void DrawResize() {}
  virtual void* GetPlatformView() { return nullptr; }
  // Enables a gesture type for the window.
  virtual void AttachGestureRecognizer(int32_t type);
  virtual bool HasGestureSupport() const { return false; }
  virtual void SetGestureHandling(bool) {}
  virtual bool AssetsLoaded() { return true; }
  // Draw scale × screen scale.
  virtual float GetTotalScale() const { return mDrawScale * mScreenScale; }

  // ---- Controls ----
  // Takes ownership; null (caller keeps the control) when the tag is already in use.
  IControl* AttachControl(IControl* control, int ctrlTag = -1, const char* group = "");
  // The first resizer is kept; a second one is deleted.
  void AttachCornerResizer(ICornerResizerControl* control, int sizeMode = kResizerModeScale,
                           bool layoutOnResize = false);
  // The standard resizer: a triangle of the size (editor units at draw scale 1) in the
  // corner, in the colour for its state.
  void AttachCornerResizer(int sizeMode, bool layoutOnResize, const IColor& color,
                           const IColor& mouseOverColor, const IColor& dragColor, float size);
  void AttachBubbleControl(IBubbleControl* control);
  // A bubble in the style, white with a black outline and corners of radius 5.
  void AttachBubbleControl(const ITextStyle& text);
  // Backgrounds, inserted at the front of the control list so they draw first.
  void AttachBackgroundBitmap(const char* name);
  void AttachBackgroundPanel(const IPattern& pattern);
  void AttachBackgroundSVG(const char* name);
  // Built-in controls installed once; a second one is deleted.
  void AttachPopupMenuControl(IPopupMenuControl* control);
  // The editor's own popup menu control in the text style; non-empty bounds fix the size of
  // its panels.
  void AttachPopupMenuControl(const ITextStyle& text, const IRect& bounds = IRect());
  void AttachTextEntryControl(ITextEntryControl* control);
  void AttachFPSDisplay(IFPSDisplayControl* control);
  // A menu it shows is answered first, with nothing chosen.
  void RemovePopupMenuControl();
  void RemoveTextEntryControl();
  void RemoveFPSDisplay();

  IControl* GetControlWithTag(int ctrlTag) const;
  int NControls() const { return mControls.GetSize(); }
  IControl* GetControl(int idx) const { return mControls.Get(idx); }
  int GetControlIdx(const IControl* control) const { return mControls.Find(control); }
  ICornerResizerControl* GetCornerResizer() const { return mCornerResizer; }
  IPopupMenuControl* GetPopupMenuControl() const { return mPopupControl; }
  ITextEntryControl* GetTextEntryControl() const { return mTextEntryControl; }
  IFPSDisplayControl* GetFPSDisplay() const { return mPerfDisplay; }
  int NBubbleControls() const { return mBubbleControls.GetSize(); }
  IBubbleControl* GetBubbleControl(int idx) const { return mBubbleControls.Get(idx); }

  using ControlFunc = std::function<void(IControl& control)>;
  // Attached controls in attachment order.
  void ForOrdinaryControls(ControlFunc func);
  // Attached controls, then the FPS display, corner resizer, text entry, popup menu and
  // the bubbles.
  void ForAllControls(ControlFunc func);
  // Attached controls with a value bound to the parameter.
  void ForMatchingControls(int paramIdx, ControlFunc func);
  // Attached controls in the (non-empty) group.
  void ForControlInGroup(const char* group, ControlFunc func);

  void SetAllControlsDirty();
  void SetAllControlsClean();
  // Tooltips from the bound parameters' names; with onlyEmpty only where none is set.
  void AssignParamNameTooltips(bool onlyEmpty = false);
  void DisableControl(int paramIdx, bool disable);
  void HideControl(int paramIdx, bool hide);
  void SetControlsDirty(int paramIdx, bool triggerAction, int valIdx = -1);
  // Gives the style to every attached vector-drawn control (built-in controls excluded).
  void StyleAllVectorControls(const IVectorStyle& style);
  // Passes the caller's value to every other control bound to the same parameter.
  void UpdatePeerControls(IControl* caller, int callerValIdx);
  void SetControlRect(int controlIdx, const IRect& bounds);
  void MoveControl(int controlIdx, float x, float y);
  void ResizeControl(int controlIdx, float width, float height);

  void RemoveControl(IControl* control);
  void RemoveControl(int idx);
  // Removes and deletes the controls from the last down to startIdx.
  void RemoveControls(int startIdx);
  // Takes the control out of the list and hands it to the caller (not deleted); every
  // reference the graphics held to it is cleared and its gestures are ended.
  IControl* RemoveControlWithTag(int ctrlTag);
  void RemoveAllControls();

  // ---- Small state ----
  IGEditorDelegate* GetDelegate() const { return &mDelegate; }
  int Width() const { return mWidth; }
  int Height() const { return mHeight; }
  int WindowWidth() const;
  int WindowHeight() const;
  int FPS() const { return mFPS; }
  float GetDrawScale() const { return mDrawScale; }
  float GetScreenScale() const { return mScreenScale; }
  float GetMinScale() const { return mMinScale; }
  float GetMaxScale() const { return mMaxScale; }
  // Sets the draw-scale limits (ordered; non-positive or non-finite values are refused).
  bool SetScaleLimits(float minScale, float maxScale);
  const char* GetResourceSubFolder() const { return mResourceSubFolder.Get(); }
  void SetResourceSubFolder(const char* folder) { mResourceSubFolder.Set(folder ? folder : ""); }
  void EnableTooltips(bool enable);
  bool TooltipsEnabled() const { return mEnableTooltips; }
  void EnableMouseOver(bool enable) { mEnableMouseOver = enable; }
  bool MouseOverEnabled() const { return mEnableMouseOver; }
  void EnableMultiTouch(bool enable) { mEnableMultiTouch = enable; }
  bool MultiTouchEnabled() const { return mEnableMultiTouch; }
  void SetLayoutOnResize(bool layout) { mLayoutOnResize = layout; }
  int GetResizerMode() const { return mResizerMode; }
  // How a drag of the corner handle resizes: kResizerModeScale or kResizerModeSize.
  void SetResizerMode(int mode) { mResizerMode = mode; }
  ECursorShape GetCursorType() const { return mCursorType; }
  void* GetPlatformContext() const { return mPlatformContext; }
  using IntegerHook = std::function<void(int value)>;
  void SetIntegerHook(IntegerHook hook) { mIntegerHook = std::move(hook); }
  void CallIntegerHook(int value);
  // The last occurrence of part in text; text itself for an empty part; null when absent.
  static const char* FindLastSubstring(const char* text, const char* part);
  void SetKeyHandlerFunc(IKeyHandler handler) { mKeyHandler = std::move(handler); }
  // Installs the on-screen MIDI keyboard as the key handler; its messages go to the
  // delegate and then to the function.
  void SetKeyHandlerFunc(std::function<void(const MidiMessage& message)> sink);
  // Set by the window layer while it hides the cursor.
  void SetCursorHidden(bool hidden) { mCursorHidden = hidden; }
  bool CursorIsHidden() const { return mCursorHidden; }

  // ---- Event dispatch ----
  IControl* GetMouseControl(float x, float y, bool capture, bool mouseOver = false,
                            int64_t touchID = 0);
  int GetMouseControlIdx(float x, float y, bool mouseOver = false);
  int ParamIdxAtPoint(float x, float y);
  int TakeLastClickedParamIdx();
  int ParamIdxOfControlAt(int controlIdx) const;
  // Forgets every captured pointer, ends the parameter gestures their presses began and
  // shows a hidden cursor again.
  void ReleaseMouseCapture();
  // True while a pointer holds the control.
  bool ControlIsCaptured(const IControl* control) const;
  bool IsCapturing() const { return !mCapturedMap.empty(); }
  IControl* GetMouseOverControl() const { return mMouseOver; }
  int GetMouseOverIdx() const { return mMouseOverIdx; }
  // For a control whose value comes back from a prompt: the index it was hovered at when
  // the prompt opened stands for the time the value is applied (the control puts the
  // current one back afterwards).
  void SetMouseOverIdx(int idx) { mMouseOverIdx = idx; }
  float GetPressX() const { return mMouseDownX; }
  float GetPressY() const { return mMouseDownY; }
  // True while a press of some control holds a gesture of the parameter open.
  bool ParamGestureOpen(int paramIdx) const;
  // Forgets the open gestures without reporting them (the delegate is going away).
  void AbandonOpenGestures() { mOpenGestures.clear(); }

  void OnMouseDown(const IMouseInfoList& points);
  void OnMouseUp(const IMouseInfoList& points);
  void OnMouseDrag(const IMouseInfoList& points);
  bool OnMouseDoubleClick(float x, float y, const IMouseModifiers& mod);
  bool OnMouseOver(float x, float y, const IMouseModifiers& mod);
  void OnMouseOut();
  void OnMouseWheel(float x, float y, const IMouseModifiers& mod, float delta);
  void OnTouchCancelled(const IMouseInfoList& points);
  void OnDrop(const char* path, float x, float y);
  bool OnKeyDown(float x, float y, const IKeyPress& key);
  bool OnKeyUp(float x, float y, const IKeyPress& key);
  void AttachGestureRegion(const IRect& bounds, int32_t type, IGestureFunc func);
  void ClearGestureRegions();
  void OnGestureRecognized(const IGestureEvent& gesture);
  bool RespondsToGesture(float x, float y);
  const std::vector<int32_t>& GetGestureTypes() const { return mRegisteredGestures; }
  void OnEditorIdle();

  // ---- Resize and scaling ----
  // Clamps the size to the delegate's limits and the scale to the scale limits; when
  // anything changed, the host window, the platform window and every control follow.
  void Resize(int width, int height, float scale, bool needsPlatformResize = true);
  // With limitsInEditorUnits false the scaled size is clamped instead.
  void Resize(int width, int height, float scale, bool needsPlatformResize,
              bool limitsInEditorUnits);
  void SetScreenScale(float scale);
  void StartDragResize() { mResizingInProcess = true; }
  bool IsDragResizing() const { return mResizingInProcess; }
  void OnDragResize(float x, float y);
  void EndDragResize();

  // ---- Prompts, menus and host highlights ----
  // A menu of the display texts or a text entry for the bound value.
  void PromptUserInput(IControl& control, const IRect& bounds, int valIdx = 0);
  void CreatePopupMenu(IControl& control, IPopupMenu& menu, const IRect& bounds, int valIdx = 0);
  void ShowHostParamContextMenu(IControl* control, int paramIdx, float x, float y);
  void CreateTextEntry(IControl& control, const ITextStyle& text, const IRect& bounds,
                       const char* str, int valIdx = 0);
  void SetControlValueAfterPopupMenu(IPopupMenu* menu);
  void SetControlValueAfterTextEdit(const char* str);
  IControl* GetControlInPopupMenu() const { return mInPopupMenu; }
  IControl* GetControlInTextEntry() const { return mInTextEntry; }
  // A text entry dismissed without a value: the edited control is forgotten.
  void ClearControlInTextEntry() { mInTextEntry = nullptr; }
  IPopupMenu& GetPromptMenu() { return mPromptPopupMenu; }
  // Shows a bubble with the text beside (x, y) for the caller: with multi-touch, the bubble
  // of the caller's only touch, else the first bubble.
  void ShowBubbleControl(IControl* caller, float x, float y, const char* text,
                         int direction = IBubbleControl::kHorizontal,
                         const IRect& minimumContentBounds = IRect());
  // true shows the frame-rate display (created once), false deletes it; everything redraws.
  void ShowFPSDisplay(bool enable);
  // The controls bound to the parameter show or hide the host's highlight.
  void SetHostParameterHighlight(int paramIdx, bool highlighted, int colorIndex);

 protected:
  // Host modifier keys during a press; a deliverable whose host reports them overrides
  // this. Bit 2 (value 4) is the alt key. (The AAX deliverable's graphics object, made by
  // its own make-graphics function, also carries the host's view interface and forwards
  // its parameter highlights to SetHostParameterHighlight.)
  virtual bool QueryHostModifiers(uint32_t& modifiers) {
    static_cast<void>(modifiers);
    return false;
  }
  // The window layer reports its opened window to the delegate through this.
  void MarkWindowOpened();

 private:
  struct OpenGesture {
    IControl* control;
    std::vector<int> params;
  };

  void PrepareBuiltIn(IControl& control);
  // Inserts a background control at the front of the list.
  void InsertBackground(IControl* control);
  // Installs a built-in control in its slot once; a second one is deleted.
  template <typename T>
  void AttachOnce(T*& slot, T* control);
  // Deletes the built-in control of the slot, forgetting every reference to it.
  template <typename T>
  void RemoveBuiltIn(T*& slot);
  IControl* CapturedControl(int64_t touchID) const;
  void OpenPopupMenu(IControl& control, IPopupMenu& menu, const IRect& bounds, int valIdx,
                     bool isContext);
  void AnswerIgnoredPopupMenu(IControl& control, IPopupMenu& menu, int valIdx, bool isContext);
  // Steps common to every removal: captures, mouse-over, prompts, tag, gestures.
  void ForgetControl(IControl* control);
  void ReleaseCaptures(const IControl* keepGesturesOf);
  void BeginGestures(IControl& control);
  // Ends the gestures of the control's latest press; false when none was open.
  bool EndGestures(IControl& control);
  void EndAllGestures(IControl& control);
  void SetMouseOver(IControl* control, int idx);
  IControl* HitTest(float x, float y, bool mouseOver, int* idxOut);
  void ApplySize(int width, int height, float scale, bool needsPlatformResize);

  PointerList<IControl> mControls;
  std::unordered_map<int, IControl*> mCtrlTags;
  ICornerResizerControl* mCornerResizer = nullptr;
  PointerList<IBubbleControl> mBubbleControls;
  IPopupMenuControl* mPopupControl = nullptr;
  IFPSDisplayControl* mPerfDisplay = nullptr;
  ITextEntryControl* mTextEntryControl = nullptr;
  IPopupMenu mPromptPopupMenu;
  TextBuffer mResourceSubFolder;
  ECursorShape mCursorType = kArrowCursor;
  int mWidth;
  int mHeight;
  int mFPS;
  float mScreenScale = 1.f;
  float mDrawScale;
  std::vector<int32_t> mRegisteredGestures;
  std::vector<IRect> mGestureRegions;
  std::unordered_map<int, IGestureFunc> mGestureRegionFuncs;
  std::unordered_map<int64_t, IControl*> mCapturedMap;
  IControl* mMouseOver = nullptr;
  IControl* mInTextEntry = nullptr;
  IControl* mInPopupMenu = nullptr;
  void* mPlatformContext = nullptr;
  bool mIsContextMenu = false;
  int mTextEntryValIdx = -1;
  int mPopupMenuValIdx = -1;
  int mMouseOverIdx = -1;
  float mMouseDownX = -1.f;
  float mMouseDownY = -1.f;
  float mMinScale;
  float mMaxScale;
  int mLastClickedParam = -1;
  bool mEnableMouseOver = false;
  bool mEnableTooltips = false;
  bool mResizingInProcess = false;
  bool mLayoutOnResize = false;
  bool mEnableMultiTouch = false;
  int mResizerMode = kResizerModeScale;
  IKeyHandler mKeyHandler;
  IntegerHook mIntegerHook;
  IGEditorDelegate& mDelegate;
  bool mCursorHidden = false;
  std::vector<OpenGesture> mOpenGestures;

 protected:
  // Drawing state the drawing operations keep (transform, its stack, layers, clip).
  IMatrix mTransform;
  std::vector<IMatrix> mTransformStack;
  std::vector<ILayer*> mLayers;
  IRect mClipRECT;
  bool mUnionDrawing = false;
  FrameHook mFrameHook;
  double mPrevTimestamp = 0.0;
  // While ScaleBitmap draws at another scale.
  void SetScalesForDrawing(float screenScale, float drawScale) {
    mScreenScale = screenScale;
    mDrawScale = drawScale;
  }

 private:
  void DoDrawSVG(const plugsvg::Image& image, const IBlend* blend);
  APIBitmap* LoadBitmapLocked(const char* name, int targetScale, bool& loadedHere, int& foundScale);
};

}  // namespace gfx
}  // namespace plugfw
