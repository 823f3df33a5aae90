// Draws the editor's bitmaps and writes them as PNG strips at double scale.
//
//   generate_artwork OUTPUT_FOLDER ROBOTO_REGULAR.ttf DEJAVU_SANS.ttf DEJAVU_SANS_BOLD.ttf
//
// Geometry is in editor units (the surface is scaled by 2); frame k of a strip is drawn under
// a clip at y offset (k - 1) x frame height. The output depends on nothing but the font files:
// no clock, environment, locale or font configuration is read, so two runs write the same bytes.
#include <cairo-ft.h>
#include <cairo.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {

constexpr double kPi = 3.14159265358979323846;
// One editor unit becomes two pixels, so the 420 x 400 background is written as 840 x 800.
// WriteStrip takes both the surface size and the drawing scale from this value, but the "@2x" in
// the file names is fixed text and does not follow it.
constexpr double kPixelsPerUnit = 2.0;

struct Colour {
  double r, g, b, a;
};

// Splits 0xRRGGBB into channels from 0 to 1: 0x2EC4B6 gives 46/255, 196/255 and 182/255, about
// 0.18, 0.77 and 0.71. The channels are not multiplied by alpha, which is the form cairo's rgba
// calls expect.
constexpr Colour Hex(unsigned rgb, double alpha = 1.0) {
  return {((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0, (rgb & 0xFF) / 255.0, alpha};
}

namespace palette {
constexpr Colour kBackdropTop = Hex(0x1F2329);
constexpr Colour kBackdropBottom = Hex(0x16191D);
constexpr Colour kHeader = Hex(0x121417);
constexpr Colour kRecess = Hex(0x0F1114);
constexpr Colour kFace = Hex(0x2A2E35);
constexpr Colour kHoverFace = Hex(0x353A42);
constexpr Colour kStroke = Hex(0x3A3F47);
constexpr Colour kRim = Hex(0x4A505A);
constexpr Colour kLedOff = Hex(0x30343B);
constexpr Colour kText = Hex(0xE8EAED);
constexpr Colour kMuted = Hex(0x6B7280);
constexpr Colour kCaption = Hex(0x9AA1AC);
constexpr Colour kAccent = Hex(0x2EC4B6);
constexpr Colour kAmber = Hex(0xF4A261);
constexpr Colour kBlue = Hex(0x4EA8DE);
constexpr Colour kClipLow = Hex(0xFFB703);
constexpr Colour kClipMid = Hex(0xFB8500);
constexpr Colour kClipHigh = Hex(0xE63946);
}  // namespace palette

void SetColour(cairo_t* cr, const Colour& c) { cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a); }

// ---------------------------------------------------------------------------------------------
// Fonts: opened by path through FreeType, no font configuration involved.

class FontSet {
 public:
  // Stops at the first font that fails. Whatever was opened by then stays in the members and is
  // released by the destructor, so a caller has nothing to undo after false.
  bool Open(const char* roboto, const char* dejavu, const char* dejavuBold) {
    if (FT_Init_FreeType(&library_) != 0) return false;
    return OpenFace(roboto, &roboto_) && OpenFace(dejavu, &dejavu_) && OpenFace(dejavuBold, &dejavuBold_);
  }
  // Releases in the reverse order of creation: the cairo faces are built on the FreeType faces,
  // and those belong to the library. The null checks cover an Open that stopped halfway or never
  // ran.
  ~FontSet() {
    for (cairo_font_face_t* face : {roboto_, dejavu_, dejavuBold_}) {
      if (face != nullptr) cairo_font_face_destroy(face);
    }
    for (FT_Face face : ftFaces_) FT_Done_Face(face);
    if (library_ != nullptr) FT_Done_FreeType(library_);
  }
  cairo_font_face_t* Roboto() const { return roboto_; }
  cairo_font_face_t* DejaVu() const { return dejavu_; }
  cairo_font_face_t* DejaVuBold() const { return dejavuBold_; }

 private:
  bool OpenFace(const char* path, cairo_font_face_t** out) {
    FT_Face face = nullptr;
    if (FT_New_Face(library_, path, 0, &face) != 0) {
      std::fprintf(stderr, "cannot open font %s\n", path);
      return false;
    }
    // Stored before the cairo face is made, so the destructor also frees it when that next step
    // fails.
    ftFaces_.push_back(face);
    *out = cairo_ft_font_face_create_for_ft_face(face, 0);
    // cairo reports a failed creation through the status of the returned object, not through a
    // null pointer.
    return cairo_font_face_status(*out) == CAIRO_STATUS_SUCCESS;
  }

  FT_Library library_ = nullptr;
  std::vector<FT_Face> ftFaces_;
  cairo_font_face_t* roboto_ = nullptr;
  cairo_font_face_t* dejavu_ = nullptr;
  cairo_font_face_t* dejavuBold_ = nullptr;
};

// Borrowed from main, which sets it before the first strip is drawn. The draw functions take only
// a context and a frame number, so the fonts reach them through this pointer.
const FontSet* gFonts = nullptr;

enum class Anchor { kLeft, kCentre, kRight };

// Hinting of outlines and metrics is off so that glyph shapes and advances scale evenly and text
// measured in units keeps its place on the pixel grid. Grey antialiasing avoids the coloured
// fringes of subpixel rendering.
void SelectFont(cairo_t* cr, cairo_font_face_t* face, double size) {
  cairo_font_options_t* options = cairo_font_options_create();
  cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
  cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
  cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
  cairo_set_font_options(cr, options);
  cairo_font_options_destroy(options);
  cairo_set_font_face(cr, face);
  cairo_set_font_size(cr, size);
}

// Text with its baseline at y, anchored at x by its advance width.
void Text(cairo_t* cr, cairo_font_face_t* face, double size, const Colour& colour, const char* text,
          double x, double y, Anchor anchor) {
  SelectFont(cr, face, size);
  cairo_text_extents_t extents;
  cairo_text_extents(cr, text, &extents);
  // For an advance of 40 and x = 100, centred text starts at 80 and right-aligned text at 60;
  // left-aligned text starts at x itself.
  if (anchor == Anchor::kCentre) x -= extents.x_advance / 2;
  if (anchor == Anchor::kRight) x -= extents.x_advance;
  SetColour(cr, colour);
  cairo_move_to(cr, x, y);
  cairo_show_text(cr, text);
  // cairo_show_text leaves a current point after the last glyph. Clearing it keeps a later path
  // from being joined to the text.
  cairo_new_path(cr);
}

// Text whose ink box is centred on (x, y).
void TextCentredOn(cairo_t* cr, cairo_font_face_t* face, double size, const Colour& colour,
                   const char* text, double x, double y) {
  SelectFont(cr, face, size);
  cairo_text_extents_t extents;
  cairo_text_extents(cr, text, &extents);
  SetColour(cr, colour);
  // The bearings lead from the text origin to the top left corner of the ink, and y_bearing is
  // negative for ink above the baseline. With bearings 1 and -8 and an ink box of 10 x 8 centred
  // on (36, 16), the origin is (30, 20) and the ink covers 31 to 41 across and 12 to 20 down.
  cairo_move_to(cr, x - extents.x_bearing - extents.width / 2, y - extents.y_bearing - extents.height / 2);
  cairo_show_text(cr, text);
  cairo_new_path(cr);
}

// ---------------------------------------------------------------------------------------------
// Shapes.

void RoundedRect(cairo_t* cr, double x0, double y0, double x1, double y1, double radius) {
  // Only builds the path; the caller fills, strokes or clips it. The new sub-path prevents a line
  // from an earlier current point, and cairo_arc itself adds the straight sides between the four
  // corners, which run clockwise from the top right.
  cairo_new_sub_path(cr);
  cairo_arc(cr, x1 - radius, y0 + radius, radius, -kPi / 2, 0);
  cairo_arc(cr, x1 - radius, y1 - radius, radius, 0, kPi / 2);
  cairo_arc(cr, x0 + radius, y1 - radius, radius, kPi / 2, kPi);
  cairo_arc(cr, x0 + radius, y0 + radius, radius, kPi, 3 * kPi / 2);
  cairo_close_path(cr);
}

void Circle(cairo_t* cr, double cx, double cy, double radius) {
  cairo_new_sub_path(cr);
  cairo_arc(cr, cx, cy, radius, 0, 2 * kPi);
}

// Knob angles: degrees clockwise from 12 o'clock, as cairo radians.
double CairoAngle(double degrees) { return (degrees - 90.0) * kPi / 180.0; }

// Zero degrees points up and positive angles turn clockwise; PointY subtracts because y grows
// downwards. Radius 120 at -135 degrees lies about 84.9 units left of the centre and 84.9 below
// it.
double PointX(double cx, double radius, double degrees) { return cx + radius * std::sin(degrees * kPi / 180.0); }
double PointY(double cy, double radius, double degrees) { return cy - radius * std::cos(degrees * kPi / 180.0); }

// Strokes the whole current path, so a path the caller left unfinished would be drawn along with
// the line.
void Line(cairo_t* cr, double x0, double y0, double x1, double y1, double width, const Colour& colour,
          cairo_line_cap_t cap = CAIRO_LINE_CAP_ROUND) {
  cairo_move_to(cr, x0, y0);
  cairo_line_to(cr, x1, y1);
  cairo_set_line_width(cr, width);
  cairo_set_line_cap(cr, cap);
  SetColour(cr, colour);
  cairo_stroke(cr);
}

// Fills the path the caller has already built and consumes it. y0 and y1 place only the gradient,
// not the shape; parts of the path beyond them take the nearer end colour.
void VerticalGradientFill(cairo_t* cr, double y0, double y1, const Colour& top, const Colour& bottom) {
  cairo_pattern_t* gradient = cairo_pattern_create_linear(0, y0, 0, y1);
  cairo_pattern_add_color_stop_rgba(gradient, 0, top.r, top.g, top.b, top.a);
  cairo_pattern_add_color_stop_rgba(gradient, 1, bottom.r, bottom.g, bottom.b, bottom.a);
  cairo_set_source(cr, gradient);
  cairo_fill(cr);
  cairo_pattern_destroy(gradient);
}

// A soft round shadow under a body of the given radius, fading out over `spread` units.
void RoundShadow(cairo_t* cr, double cx, double cy, double radius, double spread, double drop, double alpha) {
  // The fade starts half a spread inside the body's edge and ends one spread outside it. For
  // radius 20 and spread 2 that is 19 to 22, measured from the centre lowered by `drop`. The body
  // must be painted afterwards, because it hides the dark middle.
  cairo_pattern_t* shadow = cairo_pattern_create_radial(cx, cy + drop, radius - spread / 2, cx, cy + drop, radius + spread);
  cairo_pattern_add_color_stop_rgba(shadow, 0, 0, 0, 0, alpha);
  cairo_pattern_add_color_stop_rgba(shadow, 1, 0, 0, 0, 0);
  Circle(cr, cx, cy + drop, radius + spread);
  cairo_set_source(cr, shadow);
  cairo_fill(cr);
  cairo_pattern_destroy(shadow);
}

// A raised button face: subtle top-lit gradient, a rim and a thin highlight on the upper edge.
void ButtonFace(cairo_t* cr, double x0, double y0, double x1, double y1, double radius, const Colour& face,
                const Colour& outline) {
  RoundedRect(cr, x0, y0, x1, y1, radius);
  const Colour lighter{face.r + 0.03, face.g + 0.03, face.b + 0.035, 1};
  VerticalGradientFill(cr, y0, y1, lighter, face);
  // Moving the path in by half a unit puts the outer edge of the one-unit stroke on the edge of
  // the face. Taking the same half unit off the radius keeps both corner arcs on one centre.
  RoundedRect(cr, x0 + 0.5, y0 + 0.5, x1 - 0.5, y1 - 0.5, radius - 0.5);
  cairo_set_line_width(cr, 1.0);
  SetColour(cr, outline);
  cairo_stroke(cr);
  // The rim covers the first unit below y0, so the highlight lies just under it, and it stops
  // where the corner arcs begin.
  Line(cr, x0 + radius, y0 + 1.5, x1 - radius, y0 + 1.5, 0.5, Hex(0xFFFFFF, 0.06), CAIRO_LINE_CAP_BUTT);
}

// ---------------------------------------------------------------------------------------------
// Strips.

struct Strip {
  const char* fileName;  // written as <base>@2x.png
  int width;             // frame size in units
  int height;
  int frames;
  // Called with the origin already moved to the frame's top left corner and the clip set to the
  // frame, so drawing code ignores its place in the strip.
  std::function<void(cairo_t*, int frame)> draw;  // frame numbered from 1
};

bool WriteStrip(const Strip& strip, const std::string& folder) {
  const int pixelWidth = int(strip.width * kPixelsPerUnit);
  // The frames are stacked downwards: 31 frames of 256 units make a strip 15872 pixels high. cairo
  // image surfaces are limited to 32767 pixels a side, which bounds frame height times frame
  // count.
  const int pixelHeight = int(strip.height * strip.frames * kPixelsPerUnit);
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, pixelWidth, pixelHeight);
  cairo_t* cr = cairo_create(surface);
  cairo_scale(cr, kPixelsPerUnit, kPixelsPerUnit);
  for (int frame = 1; frame <= strip.frames; ++frame) {
    // Saving and restoring around each frame drops its offset and clip, and also any line width,
    // cap or source it set, so one frame's settings do not carry over to the next. Frame 3 of a
    // 54-unit strip starts at unit 108, pixel 216.
    cairo_save(cr);
    cairo_translate(cr, 0, (frame - 1) * strip.height);
    cairo_rectangle(cr, 0, 0, strip.width, strip.height);
    cairo_clip(cr);
    strip.draw(cr, frame);
    cairo_restore(cr);
  }
  // An error sticks to a cairo context, so one check after the loop covers the drawing calls of
  // every frame, as well as a surface that could not be created. A strip with such an error is not
  // written.
  const bool drawn = cairo_status(cr) == CAIRO_STATUS_SUCCESS;
  cairo_destroy(cr);
  const std::string path = folder + "/" + strip.fileName + "@2x.png";
  const bool written = drawn && cairo_surface_write_to_png(surface, path.c_str()) == CAIRO_STATUS_SUCCESS;
  cairo_surface_destroy(surface);
  if (!written) std::fprintf(stderr, "cannot write %s\n", path.c_str());
  return written;
}

// --- background ------------------------------------------------------------------------------

void SlopeScale(cairo_t* cr) {
  const double cx = 211, cy = 259;
  // Thirteen ticks span -135 to 135 degrees in steps of 22.5. Every third is a major one, at -135,
  // -67.5, 0, 67.5 and 135, and these are the angles of the five labels below. The arc of
  // kSlopeKnob ends at radius 96 + 8 / 2 = 100, so ticks from 103 clear it when the knob sits on
  // this centre.
  for (int step = 0; step <= 12; ++step) {
    const double degrees = -135.0 + 22.5 * step;
    const bool major = step % 3 == 0;
    const double outer = major ? 112 : 109;
    Line(cr, PointX(cx, 103, degrees), PointY(cy, 103, degrees), PointX(cx, outer, degrees),
         PointY(cy, outer, degrees), major ? 1.5 : 1.0, major ? palette::kCaption : palette::kMuted,
         CAIRO_LINE_CAP_BUTT);
  }
  // The three escaped bytes are the UTF-8 form of the minus sign U+2212. The literal is split
  // after them because a hexadecimal escape would otherwise take the following digit as part of
  // itself.
  const char* labels[] = {"\xE2\x88\x92" "6", "\xE2\x88\x92" "3", "0", "+3", "+6"};
  for (int i = 0; i < 5; ++i) {
    const double degrees = -135.0 + 67.5 * i;
    TextCentredOn(cr, gFonts->Roboto(), 8, palette::kCaption, labels[i], PointX(cx, 120, degrees),
                  PointY(cy, 120, degrees));
  }
}

void Captions(cairo_t* cr) {
  cairo_font_face_t* roboto = gFonts->Roboto();
  const Colour caption = palette::kCaption;
  Text(cr, gFonts->DejaVuBold(), 15, palette::kText, "OMBREL V2", 38, 24, Anchor::kLeft);
  Text(cr, roboto, 9, caption, "tilt equaliser", 142, 24, Anchor::kLeft);
  Text(cr, roboto, 9, caption, "DROVENIC", 400, 23, Anchor::kRight);
  // Captions and x positions are paired by index and the loop count is written out, so a new
  // column needs a change in all three places.
  const char* rowCaptions[] = {"QUALITY", "FREQUENCY", "UNIT GAIN", "CLIP PROTECT", "CHANNEL", "MONITOR"};
  const double rowX[] = {47, 114, 183, 247, 311, 375};
  for (int i = 0; i < 6; ++i) Text(cr, roboto, 8, caption, rowCaptions[i], rowX[i], 52, Anchor::kCentre);
  Text(cr, roboto, 8, caption, "CLIP", 159, 117, Anchor::kRight);
  Text(cr, roboto, 8, caption, "ACTIVE", 50, 188, Anchor::kCentre);
  Text(cr, roboto, 8, caption, "LIMIT", 372, 188, Anchor::kCentre);
  Text(cr, roboto, 8, caption, "SPECTRUM", 372, 197, Anchor::kCentre);
  Text(cr, roboto, 8, caption, "GAIN", 47, 213, Anchor::kCentre);
  Text(cr, roboto, 8, caption, "MIX", 375, 213, Anchor::kCentre);
  Text(cr, roboto, 7.5, caption, "\xE2\x88\x92" "24", 25, 284, Anchor::kCentre);
  Text(cr, roboto, 7.5, caption, "dB", 47, 284, Anchor::kCentre);
  Text(cr, roboto, 7.5, caption, "+24", 69, 284, Anchor::kCentre);
  Text(cr, roboto, 7.5, caption, "0", 353, 284, Anchor::kCentre);
  Text(cr, roboto, 7.5, caption, "%", 375, 284, Anchor::kCentre);
  Text(cr, roboto, 7.5, caption, "100", 397, 284, Anchor::kCentre);
  Text(cr, roboto, 9, caption, "SLOPE", 211, 364, Anchor::kCentre);
  Text(cr, roboto, 7.5, caption, "dB/oct", 211, 375, Anchor::kCentre);
  Text(cr, roboto, 7.5, caption, "FILTER", 37, 378, Anchor::kLeft);
  Text(cr, roboto, 7.5, caption, "MODE", 37, 388, Anchor::kLeft);
}

void DrawBackground(cairo_t* cr, int) {
  cairo_rectangle(cr, 0, 0, 420, 400);
  VerticalGradientFill(cr, 0, 400, palette::kBackdropTop, palette::kBackdropBottom);
  cairo_rectangle(cr, 0, 0, 420, 36);
  SetColour(cr, palette::kHeader);
  cairo_fill(cr);
  // A one-unit line centred on 36.5 fills exactly 36 to 37, two whole pixel rows, and so stays
  // sharp. The other half-unit coordinates of straight one-unit lines serve the same end.
  Line(cr, 0, 36.5, 420, 36.5, 1.0, palette::kStroke, CAIRO_LINE_CAP_BUTT);
  RoundedRect(cr, 10, 40, 412, 94, 6);
  SetColour(cr, palette::kRecess);
  // Keeps the path so that the stroke below can outline the same shape.
  cairo_fill_preserve(cr);
  cairo_set_line_width(cr, 1.0);
  SetColour(cr, Hex(0x000000, 0.35));
  cairo_stroke(cr);
  Line(cr, 16, 94.5, 406, 94.5, 1.0, Hex(0xFFFFFF, 0.04), CAIRO_LINE_CAP_BUTT);
  SlopeScale(cr);
  Captions(cr);
}

// --- LEDs ------------------------------------------------------------------------------------

void DrawLed(cairo_t* cr, bool lit, const Colour& lamp) {
  const double c = 24;
  // The LED is built from the outside in: shadow, bezel of radius 20, recess of 15.5, glow, then
  // the lamp of 11. Each layer covers the middle of the one before, so the order matters.
  RoundShadow(cr, c, c, 20, 2, 0.5, 0.45);
  Circle(cr, c, c, 20);
  VerticalGradientFill(cr, 4, 44, palette::kHoverFace, Hex(0x1C1F24));
  Circle(cr, c, c, 19.5);
  cairo_set_line_width(cr, 1.0);
  SetColour(cr, palette::kRim);
  cairo_stroke(cr);
  Circle(cr, c, c, 15.5);
  SetColour(cr, palette::kRecess);
  cairo_fill(cr);
  if (lit) {
    // The lamp painted later hides everything within radius 11, so the glow shows only as a ring
    // between 11 and 15, inside the recess.
    cairo_pattern_t* glow = cairo_pattern_create_radial(c, c, 10, c, c, 15);
    cairo_pattern_add_color_stop_rgba(glow, 0, lamp.r, lamp.g, lamp.b, 0.35);
    cairo_pattern_add_color_stop_rgba(glow, 1, lamp.r, lamp.g, lamp.b, 0.0);
    Circle(cr, c, c, 15);
    cairo_set_source(cr, glow);
    cairo_fill(cr);
    cairo_pattern_destroy(glow);
  }
  // The small start circle is shifted up and to the left, which puts the bright spot there. It
  // must stay inside the outer circle for a smooth cone: its offset of 5 plus its radius of 1 is
  // well below 11.
  cairo_pattern_t* body = cairo_pattern_create_radial(c - 3, c - 4, 1, c, c, 11);
  const Colour base = lit ? lamp : palette::kLedOff;
  const double highlight = lit ? 0.45 : 0.10;
  // Moves each channel part of the way to white, so the result cannot pass 1. A lit channel of
  // 0.18 becomes 0.18 + 0.82 x 0.45, about 0.55.
  cairo_pattern_add_color_stop_rgba(body, 0, base.r + (1 - base.r) * highlight, base.g + (1 - base.g) * highlight,
                                    base.b + (1 - base.b) * highlight, 1);
  cairo_pattern_add_color_stop_rgba(body, 1, base.r * 0.85, base.g * 0.85, base.b * 0.85, 1);
  Circle(cr, c, c, 11);
  cairo_set_source(cr, body);
  cairo_fill(cr);
  cairo_pattern_destroy(body);
  Circle(cr, c, c, 10.5);
  cairo_set_line_width(cr, 1.0);
  SetColour(cr, lit ? Hex(0xFFFFFF, 0.25) : Hex(0x000000, 0.4));
  cairo_stroke(cr);
}

// --- buttons and selectors --------------------------------------------------------------------

void DrawToggleButton(cairo_t* cr, int frame) {
  const bool on = frame == 2;
  ButtonFace(cr, 2, 2, 62, 30, 5, palette::kFace, on ? palette::kAccent : palette::kStroke);
  Circle(cr, 12, 16, 3);
  SetColour(cr, on ? palette::kAccent : palette::kLedOff);
  cairo_fill(cr);
  if (on) {
    // The halo is painted over the dot, but in the same colour, so it shows only outside radius 3.
    // The literal repeats kAccent and has to change with it.
    Circle(cr, 12, 16, 5);
    SetColour(cr, Hex(0x2EC4B6, 0.2));
    cairo_fill(cr);
  }
  TextCentredOn(cr, gFonts->Roboto(), 12, on ? palette::kText : palette::kMuted, on ? "On" : "Off", 36, 16);
}

void DrawChevron(cairo_t* cr, double cx, double cy, const Colour& colour) {
  cairo_move_to(cr, cx - 3.5, cy - 2);
  cairo_line_to(cr, cx, cy + 2);
  cairo_line_to(cr, cx + 3.5, cy - 2);
  cairo_set_line_width(cr, 1.25);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  SetColour(cr, colour);
  cairo_stroke(cr);
}

void DrawSelector(cairo_t* cr, const char* text) {
  ButtonFace(cr, 2, 2, 62, 30, 5, palette::kFace, palette::kStroke);
  Line(cr, 47.5, 8, 47.5, 24, 1.0, palette::kStroke, CAIRO_LINE_CAP_BUTT);
  TextCentredOn(cr, gFonts->Roboto(), 11, palette::kText, text, 25.5, 16);
  DrawChevron(cr, 54, 16, palette::kCaption);
}

void DrawFilterModeButton(cairo_t* cr, int frame) {
  const char* texts[] = {"LP", "NP", "ZD"};
  const Colour tints[] = {palette::kAccent, palette::kBlue, palette::kAmber};
  // Frames count from 1 and the tables from 0. Both tables hold three entries, which ties them to
  // the three frames of the DA_button strip.
  const Colour tint = tints[frame - 1];
  ButtonFace(cr, 1, 1, 23, 23, 4, palette::kFace, Colour{tint.r, tint.g, tint.b, 0.75});
  TextCentredOn(cr, gFonts->DejaVuBold(), 9, tint, texts[frame - 1], 12, 12);
}

void DrawParameterRecess(cairo_t* cr, int) {
  RoundedRect(cr, 0, 2, 64, 30, 4);
  SetColour(cr, palette::kRecess);
  cairo_fill(cr);
  // Inner shadow along the top, a faint lit edge along the bottom.
  cairo_save(cr);
  // The fill above consumed the path, so the outline is built again, this time as a clip; without
  // it the shadow rectangle would paint over the rounded corners.
  RoundedRect(cr, 0, 2, 64, 30, 4);
  cairo_clip(cr);
  cairo_rectangle(cr, 0, 2, 64, 4);
  VerticalGradientFill(cr, 2, 6, Hex(0x000000, 0.45), Hex(0x000000, 0.0));
  cairo_restore(cr);
  Line(cr, 4, 29.5, 60, 29.5, 1.0, Hex(0xFFFFFF, 0.06), CAIRO_LINE_CAP_BUTT);
}

// --- knobs -----------------------------------------------------------------------------------

struct KnobStyle {
  // Serves as both x and y of the centre, so a knob frame has to be square.
  double centre;
  double bodyRadius;
  double pointerInner, pointerOuter, pointerWidth;
  double arcRadius, arcWidth;
  bool bipolar;  // arc from 0 degrees (amber right, blue left); else from -135 in the accent
};

// Frame 1 gives -135 degrees and the last frame 135, so at least two frames are needed. An odd
// count has a middle frame at exactly 0: frame 16 of 31 gives -135 + 270 x 15 / 30. DrawKnob
// compares with 0 and relies on that.
double KnobAngle(int frame, int frames) { return -135.0 + 270.0 * (frame - 1) / (frames - 1); }

void KnobArc(cairo_t* cr, const KnobStyle& style, double from, double to, const Colour& colour) {
  const double c = style.centre;
  cairo_new_sub_path(cr);
  // cairo_arc raises the second angle by full turns until it is not below the first. Without the
  // sorting, an arc from 0 to -45 degrees would run the long way round, through 315 degrees.
  cairo_arc(cr, c, c, style.arcRadius, CairoAngle(std::min(from, to)), CairoAngle(std::max(from, to)));
  cairo_set_line_width(cr, style.arcWidth);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
  SetColour(cr, colour);
  cairo_stroke(cr);
}

void DrawKnob(cairo_t* cr, const KnobStyle& style, double angle) {
  const double c = style.centre;
  const double r = style.bodyRadius;
  // The full grey track goes first and the value arc covers part of it, so a knob at its rest
  // angle shows the bare track.
  KnobArc(cr, style, -135, 135, palette::kStroke);
  if (style.bipolar) {
    if (angle != 0) KnobArc(cr, style, 0, angle, angle > 0 ? palette::kAmber : palette::kBlue);
  } else if (angle > -135) {
    KnobArc(cr, style, -135, angle, palette::kAccent);
  }
  // The shadow reaches 1.12 + 0.06 = 1.18 body radii at its lowest point. For the slope knob that
  // is about 85 units, short of the arc's inner edge at 92, so it does not darken the arc.
  RoundShadow(cr, c, c, r, r * 0.12, r * 0.06, 0.55);
  Circle(cr, c, c, r);
  VerticalGradientFill(cr, c - r, c + r, Hex(0x3A3F48), Hex(0x22262C));
  Circle(cr, c, c, r - 0.5);
  cairo_set_line_width(cr, 1.0);
  SetColour(cr, palette::kRim);
  cairo_stroke(cr);
  // A slightly recessed top surface inside the rim.
  Circle(cr, c, c, r * 0.86);
  // The shading runs opposite to the body's, darker at the top, which makes the surface look sunk.
  // The gradient still spans the whole body, so this smaller disc shows only its middle part.
  VerticalGradientFill(cr, c - r, c + r, Hex(0x2C3037), Hex(0x30353D));
  Line(cr, PointX(c, style.pointerInner, angle), PointY(c, style.pointerInner, angle),
       PointX(c, style.pointerOuter, angle), PointY(c, style.pointerOuter, angle), style.pointerWidth,
       palette::kText);
}

// Arc radius plus half the arc width must stay within half a frame: 100 of 128 units here, and
// 24.5 of 27 for the two small knobs.
const KnobStyle kSlopeKnob{128, 72, 28, 64, 6, 96, 8, true};
const KnobStyle kMixKnob{27, 17, 6, 15, 2.5, 23, 3, false};
const KnobStyle kGainKnob{27, 17, 6, 15, 2.5, 23, 3, true};

// --- clip LED --------------------------------------------------------------------------------

Colour ClipSegmentColour(int segment) {
  if (segment <= 5) return palette::kClipLow;
  if (segment <= 8) return palette::kClipMid;
  return palette::kClipHigh;
}

void DrawClipLed(cairo_t* cr, int frame) {
  // Frame 1 shows no lit segment and frame 11 all ten; only that last frame also turns the border
  // to the high clip colour.
  const int lit = frame - 1;
  RoundedRect(cr, 1, 1, 93, 27, 4);
  SetColour(cr, palette::kRecess);
  cairo_fill(cr);
  const bool overload = lit == 10;
  RoundedRect(cr, 1.5, 1.5, 92.5, 26.5, 3.5);
  cairo_set_line_width(cr, 1.0);
  SetColour(cr, overload ? palette::kClipHigh : palette::kStroke);
  cairo_stroke(cr);
  const double left = 6, right = 88, gap = 2;
  // Ten segments share the room left by nine gaps: (88 - 6 - 18) / 10 = 6.4 units each. They start
  // 8.4 units apart, so the tenth runs from 81.6 to 88 and ends on the right margin.
  const double width = (right - left - 9 * gap) / 10;
  for (int segment = 1; segment <= 10; ++segment) {
    const double x = left + (segment - 1) * (width + gap);
    RoundedRect(cr, x, 8, x + width, 20, 1.5);
    const Colour on = ClipSegmentColour(segment);
    SetColour(cr, segment <= lit ? on : palette::kLedOff);
    cairo_fill(cr);
    if (segment <= lit) {
      cairo_rectangle(cr, x + 0.75, 8.75, width - 1.5, 2);
      SetColour(cr, Hex(0xFFFFFF, 0.25));
      cairo_fill(cr);
    }
  }
}

// --- small glyph buttons ---------------------------------------------------------------------

void DrawPluginMenu(cairo_t* cr, int frame) {
  const bool hover = frame == 2;
  ButtonFace(cr, 1, 1, 22, 22, 4, hover ? palette::kHoverFace : palette::kFace, hover ? palette::kRim : palette::kStroke);
  const Colour bars = hover ? palette::kAccent : palette::kText;
  for (double y : {7.5, 11.5, 15.5}) Line(cr, 6.5, y, 16.5, y, 1.75, bars);
}

void DrawUpdateIcon(cairo_t* cr, int frame) {
  const Colour colour = frame == 2 ? palette::kAccent : palette::kMuted;
  Line(cr, 6, 5, 6, 14, 1.5, colour);
  // Both strokes of the arrow head form one path so that they meet in a round join at (6, 14),
  // where the stem ends.
  cairo_move_to(cr, 2.5, 10.5);
  cairo_line_to(cr, 6, 14);
  cairo_line_to(cr, 9.5, 10.5);
  cairo_set_line_width(cr, 1.5);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  SetColour(cr, colour);
  cairo_stroke(cr);
  Line(cr, 2.5, 18, 9.5, 18, 1.5, colour);
}

void DrawResizeGrip(cairo_t* cr, int frame) {
  const Colour colour = frame == 2 ? palette::kAccent : palette::kMuted;
  // Each line joins the right edge to the bottom edge at equal distances from the corner (14, 14),
  // which makes the three parallel; the longest runs from (14, 4) to (4, 14).
  for (double d : {3.0, 6.5, 10.0}) Line(cr, 14, 14 - d, 14 - d, 14, 1.25, colour);
}

// Each entry gives file name, frame width, height, frame count and draw function. The count must
// agree with the function: it is the length of the text tables, the second argument of KnobAngle,
// or the ten clip segments plus one. File names are not a reliable guide to the picture:
// selector_filtermode holds the words Low to Max. led_active is lit in frame 1, led_limit in frame
// 2.
std::vector<Strip> EditorStrips() {
  return {
      {"background", 420, 400, 1, DrawBackground},
      {"led_active", 48, 48, 2, [](cairo_t* cr, int frame) { DrawLed(cr, frame == 1, palette::kAccent); }},
      {"clip_protection", 64, 32, 2, DrawToggleButton},
      {"auto_gain", 64, 32, 2, DrawToggleButton},
      {"led_limit", 48, 48, 2, [](cairo_t* cr, int frame) { DrawLed(cr, frame == 2, palette::kAmber); }},
      {"DA_button", 24, 24, 3, DrawFilterModeButton},
      {"selector_filtermode", 64, 32, 5,
       [](cairo_t* cr, int frame) {
         const char* texts[] = {"Low", "Eco", "Medium", "High", "Max"};
         DrawSelector(cr, texts[frame - 1]);
       }},
      {"selector_chanmode", 64, 32, 5,
       [](cairo_t* cr, int frame) {
         const char* texts[] = {"Stereo", "Left", "Right", "Mid", "Side"};
         DrawSelector(cr, texts[frame - 1]);
       }},
      {"simple_parameter", 64, 32, 1, DrawParameterRecess},
      {"balance_gain", 256, 256, 31, [](cairo_t* cr, int frame) { DrawKnob(cr, kSlopeKnob, KnobAngle(frame, 31)); }},
      {"mix", 54, 54, 21, [](cairo_t* cr, int frame) { DrawKnob(cr, kMixKnob, KnobAngle(frame, 21)); }},
      {"gain", 54, 54, 49, [](cairo_t* cr, int frame) { DrawKnob(cr, kGainKnob, KnobAngle(frame, 49)); }},
      {"led_clip", 94, 28, 11, DrawClipLed},
      {"button_resize", 16, 16, 2, DrawResizeGrip},
      {"pluginmenu", 23, 23, 2, DrawPluginMenu},
      {"iconupdateavailable", 12, 24, 2, DrawUpdateIcon},
  };
}

}  // namespace

// Returns 2 for a wrong argument count and 1 when a font or a strip fails. It stops at the first
// failure, and strips written before it stay on disk. The output folder must already exist, since
// nothing here creates it.
int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: %s OUTPUT_FOLDER ROBOTO.ttf DEJAVU_SANS.ttf DEJAVU_SANS_BOLD.ttf\n", argv[0]);
    return 2;
  }
  FontSet fonts;
  if (!fonts.Open(argv[2], argv[3], argv[4])) return 1;
  gFonts = &fonts;
  for (const Strip& strip : EditorStrips()) {
    if (!WriteStrip(strip, argv[1])) return 1;
  }
  return 0;
}
