// Vector controls that show rather than set values: a styled label, a titled frame around a
// group of controls, graphs of functions over a grid, and a grid of colour cells that
// opens the colour chooser.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <vector>

#include "controls/ITextControls.h"
#include "controls/IVectorBase.h"
#include "graphics/ILayer.h"

namespace plugfw {
namespace gfx {

class IVLabelControl : public ITextControl, public IVectorBase {
 public:
  IVLabelControl(const IRect& bounds, const char* label, const IVectorStyle& style = DefaultVectorStyle);

  void Draw(IGfx& graphics) override;
  void OnResize() override;
};

class IVGroupControl : public IControl, public IVectorBase {
 public:
  IVGroupControl(const IRect& bounds, const char* label = "", float labelOffset = 10.f,
                 const IVectorStyle& style = DefaultVectorStyle);
  // Sized to the controls of the named group once it is attached (attach it after them).
  IVGroupControl(const char* label, const char* groupName, float padL = 0.f, float padT = 0.f,
                 float padR = 0.f, float padB = 0.f, const IVectorStyle& style = DefaultVectorStyle);

  void Draw(IGfx& graphics) override;
  void DrawWidget(IGfx& graphics) override;
  void OnResize() override;
  void OnInit() override;
  // Stores the group name and margins and sizes the control around that group.
  void FitToGroup(const char* groupName, float padL, float padT, float padR, float padB);

  const char* GetGroupName() const { return mGroupName.Get(); }

 private:
  void SizeToGroup();

  TextBuffer mGroupName;
  float mPadL = 0.f;
  float mPadT = 0.f;
  float mPadR = 0.f;
  float mPadB = 0.f;
  float mLabelOffset;
  float mLabelPadding = 10.f;
};

class IVPlotControl : public IControl, public IVectorBase {
 public:
  using PlotFunc = std::function<double(double x)>;
  struct Plot {
    IColor color;
    PlotFunc func;
  };

  IVPlotControl(const IRect& bounds, std::initializer_list<Plot> plots, int numPoints,
                const char* label = "", const IVectorStyle& style = DefaultVectorStyle, float min = -1.f,
                float max = 1.f, bool useLayer = false);

  // An empty function is refused (nothing added).
  void AddPlot(const IColor& color, PlotFunc func);
  void Draw(IGfx& graphics) override;
  void OnResize() override;

  int NPlots() const { return int(mPlots.size()); }
  // The area the graphs span: the widget less one vertical division at top and bottom.
  IRect GetPlotBounds() const;
  bool LayerCached() const { return mLayer != nullptr; }

 private:
  void DrawContent(IGfx& graphics);
  void DrawPlot(IGfx& graphics, const Plot& plot, const IRect& area);

  ILayerHandle mLayer;
  std::vector<Plot> mPlots;
  float mMin;
  float mMax;
  bool mUseLayer;
  int32_t mHorizontalDivisions = 10;
  int32_t mVerticalDivisions = 10;
  std::vector<float> mPoints;
};

class IVColorSwatchControl : public IControl, public IVectorBase {
 public:
  using ColorChosenFunc = std::function<void(int cellIdx, const IColor& color)>;
  enum ELayout : int32_t { kGrid = 0, kRow = 1, kColumn = 2 };

  // One cell per colour slot; the labels, when given, one per cell (null: no label).
  IVColorSwatchControl(const IRect& bounds, const char* label = "", ColorChosenFunc func = nullptr,
                       const IVectorStyle& style = DefaultVectorStyle, int layout = kRow,
                       std::initializer_list<IVectorColorSlot> colorSlots = {kBG, kFG, kPR, kFR, kHL, kSH,
                                                                             kX1, kX2, kX3},
                       std::initializer_list<const char*> labels = {});

  void Draw(IGfx& graphics) override;
  void DrawWidget(IGfx& graphics) override;
  void OnResize() override;
  void OnMouseDown(float x, float y, const IMouseModifiers& mod) override;
  void OnMouseOver(float x, float y, const IMouseModifiers& mod) override;
  void OnMouseOut() override;

  int NCells() const { return int(mColorSlots.size()); }
  const IRect& GetCellBounds(int idx) const { return mCellRects[size_t(idx)]; }
  int GetMouseOverCell() const { return mCellOver; }

 private:
  int CellAt(float x, float y) const;
  const char* CellLabel(int idx) const;

  ColorChosenFunc mColorChosenFunc;
  int32_t mCellOver = -1;
  int32_t mLayout;
  std::vector<IRect> mCellRects;
  std::vector<TextBuffer> mLabels;
  std::vector<int32_t> mColorSlots;
};

}  // namespace gfx
}  // namespace plugfw
