/*
 * Lays out and draws a styled label, a titled frame, function graphs and a grid of colour cells.
 * Each constructor attaches the control to its vector base, and each OnResize has MakeRects split
 * the rectangle into the label and widget areas that drawing reads later, so layout has to come
 * before drawing. Resizing marks a control dirty with the action switched off. The swatch alone
 * handles the mouse here: a press opens the colour chooser, whose callback stores the colour and
 * then tells the owner.
 */
#include "controls/IVDisplayControls.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "graphics/IGfx.h"

namespace plugfw {
namespace gfx {

namespace {

// Normalized points far outside the plot are held at a distance the back end can draw.
constexpr float kPlotPointLimit = 1000.f;

}  // namespace

// ---- Label ----

IVLabelControl::IVLabelControl(const IRect& bounds, const char* label, const IVectorStyle& style)
    : ITextControl(bounds, label, DefaultTextStyle, ColorTransparent, false), IVectorBase(style, false, false) {
  // The text base was built with DefaultTextStyle; this gives it the style that Draw takes from
  // mStyle.
  SetText(style.mValueText);
  AttachIControl(this, label);
}

void IVLabelControl::Draw(IGfx& graphics) {
  const IRect& r = GetRECT();
  DrawBackground(graphics, r);
  if (mStr.GetLength() > 0) {
    // The shadow is the same text in the shadow colour, drawn first so that the real text covers
    // it. An offset of 3 moves a rectangle starting at (10, 10) to (13, 13). A disabled label has
    // no shadow.
    if (mStyle.mDrawShadows && !IsDisabled()) {
      ITextStyle shadow = mStyle.mValueText;
      shadow.mFGColor = GetColor(kSH);
      graphics.DrawText(shadow, mStr.Get(), r.GetTranslated(mStyle.mShadowOffset, mStyle.mShadowOffset), GetBlend());
    }
    graphics.DrawText(mStyle.mValueText, mStr.Get(), r, GetBlend());
  }
  // Outside the text test, so an empty label still gets its frame.
  if (mStyle.mDrawFrame) graphics.DrawRect(GetColor(kFR), r, GetBlend(), mStyle.mFrameThickness);
}

void IVLabelControl::OnResize() {
  SetTargetRECT(MakeRects(GetRECT(), false));
  // The areas may have moved under a resting pointer, so the control is treated as left until the
  // next mouse event.
  IControl::OnMouseOut();
  SetDirty(false, -1);
}

// ---- Group ----

IVGroupControl::IVGroupControl(const IRect& bounds, const char* label, float labelOffset, const IVectorStyle& style)
    : IControl(bounds), IVectorBase(style, false, false), mLabelOffset(labelOffset) {
  AttachIControl(this, label);
  // The frame spans the controls it surrounds, so it has to let the mouse through to them.
  SetIgnoreMouse(true);
}

// Starts with an empty rectangle; the real size is found in OnInit, when the members of the group
// can be looked up.
IVGroupControl::IVGroupControl(const char* label, const char* groupName, float padL, float padT, float padR,
                               float padB, const IVectorStyle& style)
    : IControl(IRect()),
      IVectorBase(style, false, false),
      mGroupName(groupName ? groupName : ""),
      mPadL(padL),
      mPadT(padT),
      mPadR(padR),
      mPadB(padB),
      mLabelOffset(10.f) {
  AttachIControl(this, label);
  SetIgnoreMouse(true);
}

void IVGroupControl::OnInit() {
  // The constructor that takes bounds leaves the name empty, so its rectangle is not replaced
  // here.
  if (mGroupName.GetLength() > 0) SizeToGroup();
}

// Before the control has a UI this just stores the values, and OnInit does the sizing with them
// later.
void IVGroupControl::FitToGroup(const char* groupName, float padL, float padT, float padR, float padB) {
  mGroupName.Set(groupName ? groupName : "");
  mPadL = padL;
  mPadT = padT;
  mPadR = padR;
  mPadB = padB;
  SizeToGroup();
}

// A group with no member attached keeps its rectangle.
void IVGroupControl::SizeToGroup() {
  IGfx* graphics = GetUI();
  if (!graphics) return;
  IRect u;
  graphics->ForControlInGroup(mGroupName.Get(), [this, &u](IControl& control) {
    // The frame leaves itself out in case it belongs to the group. Otherwise each call would add
    // the margins again: with 10 on both sides, a width of 100 would become 120, then 140.
    if (&control != this) u = u.Union(control.GetRECT());
  });
  if (u.Empty()) return;
  // Members spanning (20, 30, 120, 80) with margins 5, 10, 5, 5 give (15, 20, 125, 85).
  SetTargetAndDrawRECTs(IRect(u.L - mPadL, u.T - mPadT, u.R + mPadR, u.B + mPadB));
  OnResize();
}

void IVGroupControl::OnResize() {
  SetTargetRECT(MakeRects(GetRECT(), false));
  IControl::OnMouseOut();
  SetDirty(false, -1);
  const float f = mStyle.mFrameThickness;
  const float labelH = mLabelBounds.H();
  mWidgetBounds.T -= labelH / 2.f + f / 2.f;
  if (mLabelBounds.Empty()) return;
  // Taken after the top has moved, because the radius is worked out from the final widget
  // rectangle.
  const float r = GetRoundedCornerRadius(mWidgetBounds);
  const IRect grown = mLabelBounds.GetPadded(mLabelPadding, 0.f, mLabelPadding, 0.f);
  // Subtracting grown.L puts the label's left edge at a fixed place past the corner, wherever it
  // was before. With a left edge of 0, a line of 2, an offset of 10 and a radius of 5 it lands at
  // 17.
  const float shift = GetRECT().L + f + mLabelOffset + r - grown.L;
  mLabelBounds = grown.GetTranslated(shift, 0.f);
}

// Fills no background, unlike the label and the plot, so the area inside the frame is left as it
// was.
void IVGroupControl::Draw(IGfx& graphics) {
  DrawLabel(graphics);
  DrawWidget(graphics);
}

void IVGroupControl::DrawWidget(IGfx& graphics) {
  const IRect& w = mWidgetBounds;
  const float hf = mStyle.mFrameThickness / 2.f;
  const float r = GetRoundedCornerRadius(w);
  // The outline is left open between gapL and gapR so that it does not cross the label. Without a
  // label both are the middle of the control, and the two ends meet there.
  const float gapL = mLabelBounds.Empty() ? GetRECT().MW() : mLabelBounds.L;
  const float gapR = mLabelBounds.Empty() ? GetRECT().MW() : mLabelBounds.R;
  const float top = w.T + hf;
  // Arc centres lie a radius plus half a line inside the edge. For a right edge of 100, a radius
  // of 5 and a line of 2, the centre is 94 and the arc reaches 99, so the stroke ends at 100.
  const float in = r + hf;
  graphics.PathClear();
  // Runs clockwise from the right end of the gap to its left end. Angles count from the top, so 0
  // to 90 is the top right corner; the sides rely on PathArc joining on from the current point.
  graphics.PathMoveTo(gapR, top);
  graphics.PathArc(w.R - in, w.T + in, r, 0.f, 90.f);
  graphics.PathArc(w.R - in, w.B - in, r, 90.f, 180.f);
  graphics.PathArc(w.L + in, w.B - in, r, 180.f, 270.f);
  graphics.PathArc(w.L + in, w.T + in, r, 270.f, 360.f);
  graphics.PathLineTo(gapL, top);
  // The frame is drawn whatever mDrawFrame says; the shadow flag just picks its colour.
  const IColor& color = mStyle.mDrawShadows ? GetColor(kSH) : GetColor(kFR);
  graphics.PathStroke(IPattern(color), mStyle.mFrameThickness, IStrokeOptions(), GetBlend());
}

// ---- Plot ----

IVPlotControl::IVPlotControl(const IRect& bounds, std::initializer_list<Plot> plots, int numPoints,
                             const char* label, const IVectorStyle& style, float min, float max, bool useLayer)
    : IControl(bounds),
      IVectorBase(style, false, false),
      mMin(min),
      mMax(max),
      mUseLayer(useLayer),
      mPoints(size_t(std::max(0, numPoints)), 0.f) {
  AttachIControl(this, label);
  // Going through AddPlot drops empty functions from the list as well.
  for (const Plot& plot : plots) AddPlot(plot.color, plot.func);
}

void IVPlotControl::AddPlot(const IColor& color, PlotFunc func) {
  if (!func) return;
  mPlots.push_back(Plot{color, std::move(func)});
  // A cached layer holds the old set of graphs; unless it is invalidated, the new one could stay
  // unseen.
  if (mLayer) mLayer->Invalidate();
  SetDirty(false, -1);
}

IRect IVPlotControl::GetPlotBounds() const {
  const IRect& w = mWidgetBounds;
  // Must match the step in DrawContent so that the plot edges fall on grid lines. A height of 120
  // gives 120 / 12 = 10, which leaves 100 for the graphs.
  const float yStep = w.H() / float(mVerticalDivisions + 2);
  return IRect(w.L, w.T + yStep, w.R, w.B - yStep);
}

void IVPlotControl::Draw(IGfx& graphics) {
  DrawBackground(graphics, GetRECT());
  DrawLabel(graphics);
  if (!mUseLayer) {
    DrawContent(graphics);
    return;
  }
  // The functions are evaluated again just when the layer is missing or stale, so a change in what
  // they return needs an invalidated layer to show. Background and label stay outside the layer
  // and are drawn on each call.
  if (!graphics.CheckLayer(mLayer)) {
    graphics.StartLayer(this, GetRECT());
    DrawContent(graphics);
    mLayer = graphics.EndLayer();
  }
  if (mLayer) graphics.DrawLayer(mLayer, GetBlend());
}

void IVPlotControl::DrawContent(IGfx& graphics) {
  const IRect& w = mWidgetBounds;
  const float xStep = w.W() / float(mHorizontalDivisions);
  const float yStep = w.H() / float(mVerticalDivisions + 2);
  graphics.DrawGrid(GetColor(kSH), w, xStep, yStep, GetBlend(), 1.f);
  const IRect area = GetPlotBounds();
  // Order matters: graphs go over the grid, and the frame goes over both.
  for (const Plot& plot : mPlots) DrawPlot(graphics, plot, area);
  if (mStyle.mDrawFrame) graphics.DrawRect(GetColor(kFR), w, GetBlend(), mStyle.mFrameThickness);
}

// A range of zero (or not a number) has no scale: no graph is drawn. Points that are not
// finite break the line; the finite runs on either side are drawn.
void IVPlotControl::DrawPlot(IGfx& graphics, const Plot& plot, const IRect& area) {
  const int n = int(mPoints.size());
  // Computed in double so that two large floats of opposite sign do not overflow. A negative range
  // is accepted and turns the graph upside down.
  const double range = double(mMax) - double(mMin);
  // With a single point, n - 1 would be zero and both divisions below would fail.
  if (n < 2 || !std::isfinite(range) || range == 0.0) return;
  for (int k = 0; k < n; ++k) {
    // Samples x from 0 to 1 with both ends included: five points give 0, 0.25, 0.5, 0.75 and 1.
    // With limits -1 and 1, a result of 0.5 becomes 0.75.
    const double y = (plot.func(double(k) / double(n - 1)) - double(mMin)) / range;
    // Tested before clamping, as a clamp would turn infinity into a drawable 1000. NAN marks the
    // break for the loop below. The buffer is shared by all plots and refilled for each.
    mPoints[size_t(k)] = std::isfinite(y) ? float(std::clamp(y, double(-kPlotPointLimit), double(kPlotPointLimit)))
                                          : NAN;
  }
  const float dx = area.W() / float(n - 1);
  int start = 0;
  while (start < n) {
    while (start < n && std::isnan(mPoints[size_t(start)])) ++start;
    int end = start;
    while (end < n && !std::isnan(mPoints[size_t(end)])) ++end;
    if (end - start >= 2) {
      // Covers just the columns of this run, so the points keep their x position. With seven
      // points and a break at index 3, the second run spans 4 * dx to 6 * dx. A lone point makes
      // no line and is skipped.
      const IRect run(area.L + dx * float(start), area.T, area.L + dx * float(end - 1), area.B);
      graphics.DrawData(plot.color, run, &mPoints[size_t(start)], end - start, nullptr, GetBlend(), mTrackSize);
    }
    start = end;
  }
}

void IVPlotControl::OnResize() {
  SetTargetRECT(MakeRects(GetRECT(), false));
  IControl::OnMouseOut();
  SetDirty(false, -1);
}

// ---- Colour swatch ----

IVColorSwatchControl::IVColorSwatchControl(const IRect& bounds, const char* label, ColorChosenFunc func,
                                           const IVectorStyle& style, int layout,
                                           std::initializer_list<IVectorColorSlot> colorSlots,
                                           std::initializer_list<const char*> labels)
    : IControl(bounds), IVectorBase(style, false, false), mColorChosenFunc(std::move(func)), mLayout(layout) {
  for (IVectorColorSlot slot : colorSlots) mColorSlots.push_back(slot);
  for (const char* text : labels) mLabels.emplace_back(text ? text : "");
  // Sized here so that the hit test and GetCellBounds have one rectangle per cell even before the
  // first layout.
  mCellRects.resize(mColorSlots.size());
  mStyle.mValueText.mAlign = kAlignFar;
  ITextStyle text = GetText();
  text.mAlign = kAlignFar;
  SetText(text);
  AttachIControl(this, label);
}

const char* IVColorSwatchControl::CellLabel(int idx) const {
  // There may be fewer labels than cells; the rest count as unlabelled and are filled completely.
  if (idx < 0 || idx >= int(mLabels.size())) return "";
  return mLabels[size_t(idx)].Get();
}

void IVColorSwatchControl::Draw(IGfx& graphics) {
  DrawWidget(graphics);
  DrawLabel(graphics);
}

void IVColorSwatchControl::DrawWidget(IGfx& graphics) {
  for (int i = 0; i < NCells(); ++i) {
    const IRect& c = mCellRects[size_t(i)];
    const char* label = CellLabel(i);
    const bool hasLabel = label[0] != 0;
    // A labelled cell 100 wide has its text in 0 to 70, aligned to the far side, and its colour in
    // 75 to 100.
    const IRect fill = hasLabel ? IRect(c.R - c.W() / 4.f, c.T, c.R, c.B) : c;
    graphics.FillRect(GetColor(IVectorColorSlot(mColorSlots[size_t(i)])), fill, GetBlend());
    graphics.DrawRect(i == mCellOver ? ColorGray127 : ColorGray70, c.GetPadded(0.5f), GetBlend(), 1.f);
    if (hasLabel) graphics.DrawText(mStyle.mValueText, label, IRect(c.L, c.T, c.L + 0.7f * c.W(), c.B), GetBlend());
  }
}

void IVColorSwatchControl::OnResize() {
  SetTargetRECT(MakeRects(GetRECT(), true));
  IControl::OnMouseOut();
  SetDirty(false, -1);
  const int n = NCells();
  // kGrid is fixed at 3 by 3, which the nine default slots fill exactly.
  const int cols = mLayout == kRow ? n : mLayout == kColumn ? 1 : 3;
  const int rows = mLayout == kRow ? 1 : mLayout == kColumn ? n : 3;
  const IRect& w = mWidgetBounds;
  for (int j = 0; j < n; ++j) {
    IRect cell = w;
    if (cols > 0 && rows > 0 && j < cols * rows) {
      const float cw = w.W() / float(cols);
      const float ch = w.H() / float(rows);
      // Fills row by row: index 5 in three columns is row 1, column 2.
      const int row = j / cols;
      const int col = j % cols;
      cell = IRect(w.L + float(col) * cw, w.T + float(row) * ch, w.L + float(col + 1) * cw, w.T + float(row + 1) * ch);
    }
    // The inset leaves a gap between neighbours where CellAt finds no cell.
    mCellRects[size_t(j)] = cell.GetPadded(-2.f);
  }
}

int IVColorSwatchControl::CellAt(float x, float y) const {
  for (int i = 0; i < NCells(); ++i) {
    if (mCellRects[size_t(i)].Contains(x, y)) return i;
  }
  return -1;
}

void IVColorSwatchControl::OnMouseDown(float x, float y, const IMouseModifiers&) {
  const int cell = CellAt(x, y);
  IGfx* graphics = GetUI();
  if (cell < 0 || !graphics) return;
  const IVectorColorSlot slot = IVectorColorSlot(mColorSlots[size_t(cell)]);
  IColor color = GetColor(slot);
  // Cell and slot are captured by value because the chooser may answer after this method has
  // returned; the control itself must still exist then. The new colour is stored before the
  // owner's callback runs, so the callback can already read it from the control.
  graphics->PromptForColor(color, "Choose a color", [this, cell, slot](const IColor& chosen) {
    SetColor(slot, chosen);
    SetDirty(false, -1);
    if (mColorChosenFunc) mColorChosenFunc(cell, chosen);
  });
}

void IVColorSwatchControl::OnMouseOver(float x, float y, const IMouseModifiers&) {
  mCellOver = CellAt(x, y);
  SetDirty(true, -1);
}

void IVColorSwatchControl::OnMouseOut() {
  mCellOver = -1;
  SetDirty(true, -1);
}

}  // namespace gfx
}  // namespace plugfw
