// Vector controls that show several values as parallel tracks, one per value, each value
// optionally bound to its own parameter; and the range slider built on them: several
// handles on one shared track that cannot pass one another.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <vector>

#include "controls/IControl.h"
#include "controls/IControlBases.h"
#include "controls/IVectorBase.h"

namespace plugfw {
namespace gfx {

class IVTrackControlBase : public IControl, public IVectorBase {
 public:
  IVTrackControlBase(const IRect& bounds, const char* label, const IVectorStyle& style,
                     std::initializer_list<int> params, int numSteps = 0, int direction = kVertical,
                     std::initializer_list<const char*> trackNames = {});

  virtual void DrawTrack(IGfx& graphics, const IRect& bounds, int trackIdx);
  virtual void DrawTrackBackground(IGfx& graphics, const IRect& bounds, int trackIdx);
  virtual void DrawTrackName(IGfx& graphics, const IRect& bounds, int trackIdx);
  virtual void DrawTrackHandle(IGfx& graphics, const IRect& bounds, int trackIdx, bool aboveBaseValue);
  virtual void DrawPeak(IGfx& graphics, const IRect& bounds, int trackIdx, bool aboveBaseValue);
  virtual void MakeTrackRects(const IRect& bounds);
  virtual void MakeStepRects(const IRect& bounds, int numSteps);

  // Adds the line at the base value.
  void DrawBackground(IGfx& graphics, const IRect& bounds) override;
  void DrawWidget(IGfx& graphics) override;
  void OnResize() override;
  int GetValIdxAtPoint(float x, float y) const override;
  void OnMouseOver(float x, float y, const IMouseModifiers& mod) override;
  void OnMouseOut() override;

  int NTracks() const { return NVals(); }
  const IRect& GetTrackBounds(int idx) const { return mTrackBounds[size_t(idx)]; }
  int NStepRects() const { return int(mStepBounds.size()); }
  const IRect& GetStepBounds(int idx) const { return mStepBounds[size_t(idx)]; }
  int GetMouseOverTrack() const { return mMouseOverTrack; }
  void SetTrackGap(float gap) { mTrackGap = gap; }
  void SetBaseValue(double value) { mBaseValue = value; }
  void SetSelectedTrack(int idx) { mSelectedTrack = idx; }
  void SetZeroStep(bool zeroStep) { mZeroStep = zeroStep; }
  void SetDrawTrackFrame(bool draw) { mDrawTrackFrame = draw; }
  // The bar of a track for its value: from 0 (or the base value) to the value, or the
  // step cell holding its end.
  IRect GetBarBounds(int trackIdx) const;

 protected:
  const char* TrackName(int idx) const;
  // The step cell holding the point, edges included, or -1.
  int StepIdxAt(float x, float y) const;
  void DrawTrackFrame(IGfx& graphics, const IRect& bounds);

  int32_t mDirection;
  std::vector<IRect> mTrackBounds;
  std::vector<IRect> mStepBounds;
  std::vector<TextBuffer> mTrackNames;
  int32_t mNSteps;
  float mTrackGap = 0.f;
  float mPeakSize = 1.f;
  int32_t mSelectedTrack = -1;
  int32_t mMouseOverTrack = -1;
  double mBaseValue = 0.0;
  bool mDrawTrackFrame = true;
  bool mZeroStep = true;
};

class IVRangeSliderControl : public IVTrackControlBase {
 public:
  IVRangeSliderControl(const IRect& bounds, std::initializer_list<int> params, const char* label = "",
                       const IVectorStyle& style = DefaultVectorStyle, int direction = kHorizontal,
                       float handleSize = 8.f, float trackSize = 2.f);

  void Draw(IGfx& graphics) override;
  void DrawWidget(IGfx& graphics) override;
  // The handle of the value (the track is shared).
  void DrawTrack(IGfx& graphics, const IRect& bounds, int trackIdx) override;
  void MakeTrackRects(const IRect& bounds) override;
  void OnMouseDown(float x, float y, const IMouseModifiers& mod) override;
  void OnMouseUp(float x, float y, const IMouseModifiers& mod) override;
  void OnMouseDrag(float x, float y, float dX, float dY, const IMouseModifiers& mod) override;
  void OnMouseOver(float x, float y, const IMouseModifiers& mod) override;
  void OnMouseOut() override;
  void OnTouchCancelled(float x, float y, const IMouseModifiers& mod) override;

  IRect GetHandleBounds(int trackIdx) const;
  int GetMouseOverHandle() const { return mMouseOverHandle; }
  bool GetMouseDown() const { return mMouseDown; }

 private:
  int HandleIdxAt(float x, float y) const;

  int32_t mMouseOverHandle = -1;
  float mHandleSize;
  bool mMouseDown = false;
};

}  // namespace gfx
}  // namespace plugfw
