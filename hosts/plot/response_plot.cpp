// ombrel-response-plot: writes a test impulse, and draws the magnitude response measured from
// renders of it (or of any input) as a labelled plot over log frequency.
//
//   ombrel-response-plot impulse OUT.wav [RATE [FRAMES]]
//   ombrel-response-plot plot OUT.png INPUT.wav [--title TEXT] LABEL=OUTPUT.wav...
//
// Each curve is the gain of OUTPUT over INPUT (the first channel of each, the whole file in
// one transform), in bands of 1/24 octave from 20 Hz to 20 kHz. A render's latency does not
// change its magnitude, as long as the response ends within the file.
#include <cairo-ft.h>
#include <cairo.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <string>
#include <vector>

#include "dsp/Fft.h"
#include "hosts/audio/WavFile.h"

namespace {

// Usage stands for a wrong argument count, an unknown command or impulse numbers out of range;
// failure for a file or font that cannot be used, and for a curve argument without its label.
constexpr int kExitOk = 0;
constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;

constexpr double kLowestHz = 20.0;
constexpr double kHighestHz = 20000.0;
constexpr int kPointsPerOctave = 24;
// Both the spacing of the horizontal grid lines and the unit the axis limits are rounded to in
// DbRange.
constexpr double kDbStep = 6.0;
constexpr double kPi = 3.14159265358979323846;

// The picture, in pixels.
constexpr double kWidth = 960.0;
constexpr double kHeight = 560.0;
// The margins hold the text around the plot: dB labels and axis title on the left, the title
// above, frequency labels and axis title below. The offsets in DrawGrid and DrawPlot must fit in
// them.
constexpr double kPlotLeft = 78.0;
constexpr double kPlotRight = kWidth - 24.0;
constexpr double kPlotTop = 56.0;
constexpr double kPlotBottom = kHeight - 62.0;

struct Colour {
  double r, g, b;
};

// Taken in turn by the curve's index, in DrawPlot and DrawLegend alike, so a curve and its legend
// line match. A seventh curve has the first colour again.
constexpr Colour kCurveColours[] = {{0.85, 0.25, 0.20}, {0.93, 0.55, 0.10}, {0.35, 0.35, 0.35},
                                    {0.15, 0.55, 0.80}, {0.30, 0.25, 0.75}, {0.20, 0.60, 0.30}};

struct Point {
  double hz;
  double db;
};

struct Curve {
  std::string label;
  std::vector<Point> points;
};

void Usage() {
  std::fprintf(stderr,
               "usage: ombrel-response-plot impulse OUT.wav [RATE [FRAMES]]\n"
               "       ombrel-response-plot plot OUT.png INPUT.wav [--title TEXT] LABEL=OUTPUT.wav...\n");
}

// Gives 65536 for 100000 frames if kFftMaxSize allows it; the frames after that are not measured.
// The result is at least kFftMinSize even for fewer frames, so the caller must have checked the
// length.
int LargestPowerOfTwoWithin(int64_t frames) {
  int size = kFftMinSize;
  while (int64_t(size) * 2 <= frames && size * 2 <= kFftMaxSize) size *= 2;
  return size;
}

// Energy per bin (0 .. size/2) of the first `size` samples of the first channel.
std::vector<double> BinEnergies(const vst3host::AudioBuffer& audio, int size) {
  // Reads `size` frames without a check: MeasureCurves takes the size from the input and refuses a
  // shorter output.
  std::vector<double> signal(audio.channels[0].begin(), audio.channels[0].begin() + size);
  std::vector<FftComplex> spectrum(static_cast<size_t>(size / 2));
  FftRealForward(signal.data(), spectrum.data(), size);
  std::vector<double> energy(static_cast<size_t>(size / 2 + 1), 0.0);
  for (int slot = 0; slot < size / 2; ++slot) {
    const FftComplex& value = spectrum[static_cast<size_t>(slot)];
    // The spectrum of a real signal has size/2 + 1 bins in size/2 slots. The first (0 Hz) and the
    // last (half the rate) have no imaginary part, so they share slot 0 as its re and im.
    if (slot == 0) {
      energy[0] = value.re * value.re;
      energy[static_cast<size_t>(size / 2)] = value.im * value.im;
      continue;
    }
    // A slot's index is not taken for its bin: FftRealSlotBin tells which bin it holds.
    const int bin = FftRealSlotBin(size, slot);
    if (bin < 0 || bin > size / 2) continue;
    energy[static_cast<size_t>(bin)] = value.re * value.re + value.im * value.im;
  }
  return energy;
}

// Output over input energy in 1/24-octave bands; a band with no input energy is left out.
std::vector<Point> MeasureResponse(const std::vector<double>& in, const std::vector<double>& out, int size,
                                   double rate) {
  std::vector<Point> points;
  const double binHz = rate / size;
  // A band reaches 1/48 octave to either side of its centre, a factor of about 1.0145, so
  // neighbouring bands meet.
  const double halfBand = std::pow(2.0, 0.5 / kPointsPerOctave);
  // log2(1000) * 24 is about 239.2, so i runs from 0 to 239 and the last centre lies near 19.9
  // kHz.
  const int count = int(std::round(std::log2(kHighestHz / kLowestHz) * kPointsPerOctave));
  for (int i = 0; i <= count; ++i) {
    const double hz = kLowestHz * std::pow(2.0, double(i) / kPointsPerOctave);
    // There is nothing to measure from half the rate up: at 8000 Hz the curve ends below 4 kHz.
    if (hz >= rate / 2) break;
    int first = int(std::ceil(hz / halfBand / binHz));
    int last = int(std::floor(hz * halfBand / binHz));
    // Low bands can be narrower than a bin. At 48000 Hz and size 4096 a bin is 11.72 Hz wide, so
    // the band at 20 Hz gives first 2 and last 1; the nearest bin, 2, then stands for it.
    if (last < first) first = last = int(std::lround(hz / binHz));
    // Bin 0 is left out, so a constant offset does not count as gain. If the nearest bin was 0,
    // the range is now empty and the band is dropped below.
    first = std::max(first, 1);
    // The upper edge of a band just below half the rate can pass the last bin, which would read
    // beyond the vectors.
    last = std::min(last, size / 2);
    double inEnergy = 0.0, outEnergy = 0.0;
    for (int bin = first; bin <= last; ++bin) {
      inEnergy += in[static_cast<size_t>(bin)];
      outEnergy += out[static_cast<size_t>(bin)];
    }
    // A silent output band is dropped too, as its logarithm would be minus infinity. The drawn
    // curve runs straight across such a gap.
    if (inEnergy <= 0.0 || outEnergy <= 0.0) continue;
    // 10 and not 20 times the logarithm, as these are energies: a doubled amplitude is a ratio of
    // 4, or 6.02 dB. Any scale factor of the transform cancels out in the ratio.
    points.push_back({hz, 10.0 * std::log10(outEnergy / inEnergy)});
  }
  return points;
}

int WriteImpulse(const std::vector<std::string>& args) {
  // args[0] is the command itself, so the counts are one more than the arguments after it.
  if (args.size() < 2 || args.size() > 4) {
    Usage();
    return kExitUsage;
  }
  const double rate = args.size() > 2 ? std::atof(args[2].c_str()) : 48000.0;
  const long frames = args.size() > 3 ? std::atol(args[3].c_str()) : 65536;
  // Text that is not a number reads as 0 and is refused here as well.
  if (rate < 8000.0 || rate > 384000.0 || frames < 16 || frames > 4 * 1024 * 1024) {
    std::fprintf(stderr, "ombrel-response-plot: a rate of 8000 to 384000 Hz and 16 to 4194304 frames\n");
    return kExitUsage;
  }
  vst3host::AudioBuffer impulse(2, frames, rate);
  // A single sample of 1 has the same energy in every bin, so no band lacks input. At the first
  // frame it leaves the whole file for the response to die away in.
  impulse.channels[0][0] = impulse.channels[1][0] = 1.0;
  std::string error;
  if (!vst3host::WriteWavFile(args[1], impulse, vst3host::SampleFormat::kFloat32, &error)) {
    std::fprintf(stderr, "ombrel-response-plot: %s\n", error.c_str());
    return kExitFailure;
  }
  return kExitOk;
}

bool ReadFirstChannel(const std::string& path, vst3host::AudioBuffer* audio) {
  std::string error;
  if (!vst3host::ReadAudioFile(path, audio, &error)) {
    std::fprintf(stderr, "ombrel-response-plot: %s\n", error.c_str());
    return false;
  }
  // BinEnergies takes channels[0] unasked, so a file without a channel must stop here.
  if (audio->ChannelCount() < 1 || audio->Frames() < kFftMinPermuteSize) {
    std::fprintf(stderr, "ombrel-response-plot: %s holds too little audio\n", path.c_str());
    return false;
  }
  return true;
}

// ---- Drawing ----

class Font {
 public:
  ~Font() {
    // Released in the reverse order of their making: the cairo face draws through ftFace_, which
    // in turn belongs to library_.
    if (face_ != nullptr) cairo_font_face_destroy(face_);
    if (ftFace_ != nullptr) FT_Done_Face(ftFace_);
    if (library_ != nullptr) FT_Done_FreeType(library_);
  }
  bool Open(const char* path) {
    // The face is tried only once the library is up. What was opened before a failure is left to
    // the destructor.
    if (FT_Init_FreeType(&library_) != 0 || FT_New_Face(library_, path, 0, &ftFace_) != 0) {
      std::fprintf(stderr, "ombrel-response-plot: cannot open the font %s\n", path);
      return false;
    }
    face_ = cairo_ft_font_face_create_for_ft_face(ftFace_, 0);
    return cairo_font_face_status(face_) == CAIRO_STATUS_SUCCESS;
  }
  cairo_font_face_t* Face() const { return face_; }

 private:
  FT_Library library_ = nullptr;
  FT_Face ftFace_ = nullptr;
  cairo_font_face_t* face_ = nullptr;
};

enum class Align { kLeft, kCentre, kRight };

// y is the baseline, and x the left end, middle or right end of the text by its advance width. The
// colour is the caller's; the font size set here stays set in cr.
void Text(cairo_t* cr, const std::string& text, double x, double y, double size, Align align) {
  cairo_set_font_size(cr, size);
  cairo_text_extents_t extents;
  cairo_text_extents(cr, text.c_str(), &extents);
  double left = x;
  if (align == Align::kCentre) left = x - extents.x_advance / 2;
  if (align == Align::kRight) left = x - extents.x_advance;
  cairo_move_to(cr, left, y);
  cairo_show_text(cr, text.c_str());
}

// Equal ratios take equal widths: 200 Hz is one of the three decades from 20 Hz to 20 kHz, so it
// lies at 78 + 858 / 3 = 364.
double XOf(double hz) {
  return kPlotLeft + (kPlotRight - kPlotLeft) * std::log(hz / kLowestHz) / std::log(kHighestHz / kLowestHz);
}

// Pixels count downwards, so the highest gain is at kPlotTop: from -12 to +12 dB, 0 dB lies at 498
// - 442 / 2 = 277. The two limits must differ, which DbRange ensures.
double YOf(double db, double lowDb, double highDb) {
  return kPlotBottom - (kPlotBottom - kPlotTop) * (db - lowDb) / (highDb - lowDb);
}

std::string HzText(double hz) {
  char text[16];
  if (hz >= 1000.0) {
    // %g drops needless zeros, so 2000 gives "2k".
    std::snprintf(text, sizeof(text), "%gk", hz / 1000.0);
  } else {
    std::snprintf(text, sizeof(text), "%g", hz);
  }
  return text;
}

void DrawGrid(cairo_t* cr, double lowDb, double highDb) {
  static const double kLabelledHz[] = {20, 50, 100, 200, 500, 1000, 2000, 5000, 10000, 20000};
  cairo_set_line_width(cr, 1.0);
  // Lines at 1 to 9 times each power of ten; the range test leaves those from 20 Hz to 20 kHz.
  for (int decade = 10; decade <= 10000; decade *= 10) {
    for (int k = 1; k <= 9; ++k) {
      const double hz = double(decade) * k;
      if (hz < kLowestHz || hz > kHighestHz) continue;
      // Whole coordinates lie between pixels in cairo. The half puts a line of width 1 onto one
      // column of pixels instead of blurring it over two.
      const double x = std::round(XOf(hz)) + 0.5;
      cairo_set_source_rgb(cr, 0.90, 0.90, 0.90);
      cairo_move_to(cr, x, kPlotTop);
      cairo_line_to(cr, x, kPlotBottom);
      cairo_stroke(cr);
    }
  }
  cairo_set_source_rgb(cr, 0.2, 0.2, 0.2);
  for (double hz : kLabelledHz) Text(cr, HzText(hz), XOf(hz), kPlotBottom + 20, 14, Align::kCentre);
  Text(cr, "Frequency (Hz)", (kPlotLeft + kPlotRight) / 2, kPlotBottom + 46, 15, Align::kCentre);
  for (double db = lowDb; db <= highDb + 1e-9; db += kDbStep) {
    const double y = std::round(YOf(db, lowDb, highDb)) + 0.5;
    // An exact comparison works because lowDb is a whole multiple of 6 and whole numbers of this
    // size add without rounding.
    if (db == 0.0) {
      cairo_set_source_rgb(cr, 0.55, 0.55, 0.55);
    } else {
      cairo_set_source_rgb(cr, 0.90, 0.90, 0.90);
    }
    cairo_move_to(cr, kPlotLeft, y);
    cairo_line_to(cr, kPlotRight, y);
    cairo_stroke(cr);
    char text[16];
    std::snprintf(text, sizeof(text), "%+g", db);
    cairo_set_source_rgb(cr, 0.2, 0.2, 0.2);
    // %+g would write zero as "+0".
    Text(cr, db == 0.0 ? "0" : text, kPlotLeft - 8, y + 5, 14, Align::kRight);
  }
  // The turn for the upright axis title is undone by the restore, or the frame below would be
  // turned with it.
  cairo_save(cr);
  cairo_translate(cr, 22, (kPlotTop + kPlotBottom) / 2);
  cairo_rotate(cr, -kPi / 2);
  Text(cr, "Gain (dB)", 0, 0, 15, Align::kCentre);
  cairo_restore(cr);
  cairo_set_source_rgb(cr, 0.3, 0.3, 0.3);
  cairo_rectangle(cr, kPlotLeft + 0.5, kPlotTop + 0.5, kPlotRight - kPlotLeft - 1, kPlotBottom - kPlotTop - 1);
  cairo_stroke(cr);
}

void DrawCurve(cairo_t* cr, const Curve& curve, const Colour& colour, double lowDb, double highDb) {
  // The range covers every point, so the clip only cuts the line's own thickness at the edges. The
  // restore lifts it again for the next curve and the legend.
  cairo_save(cr);
  cairo_rectangle(cr, kPlotLeft, kPlotTop, kPlotRight - kPlotLeft, kPlotBottom - kPlotTop);
  cairo_clip(cr);
  cairo_set_source_rgb(cr, colour.r, colour.g, colour.b);
  cairo_set_line_width(cr, 2.2);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  bool first = true;
  for (const Point& point : curve.points) {
    const double x = XOf(point.hz), y = YOf(point.db, lowDb, highDb);
    if (first) {
      cairo_move_to(cr, x, y);
    } else {
      cairo_line_to(cr, x, y);
    }
    first = false;
  }
  cairo_stroke(cr);
  cairo_restore(cr);
}

void DrawLegend(cairo_t* cr, const std::vector<Curve>& curves) {
  constexpr double kRow = 22.0;
  double widest = 0.0;
  // The labels are measured at the size they are drawn with below; a change to one needs the
  // other, or the box no longer fits.
  cairo_set_font_size(cr, 14);
  for (const Curve& curve : curves) {
    cairo_text_extents_t extents;
    cairo_text_extents(cr, curve.label.c_str(), &extents);
    widest = std::max(widest, extents.x_advance);
  }
  // A label starts 44 pixels into the box and has 8 to its right, together 52; the 12 in the
  // height is 6 above and 6 below the rows.
  const double width = widest + 52, height = kRow * double(curves.size()) + 12;
  const double left = kPlotRight - width - 12, top = kPlotTop + 12;
  cairo_set_source_rgba(cr, 1, 1, 1, 0.92);
  cairo_rectangle(cr, left, top, width, height);
  // Keeps the rectangle as the current path, so that the stroke below draws its border.
  cairo_fill_preserve(cr);
  cairo_set_source_rgb(cr, 0.7, 0.7, 0.7);
  cairo_set_line_width(cr, 1.0);
  cairo_stroke(cr);
  for (size_t i = 0; i < curves.size(); ++i) {
    const Colour& colour = kCurveColours[i % std::size(kCurveColours)];
    const double y = top + 6 + kRow * (double(i) + 0.5);
    cairo_set_source_rgb(cr, colour.r, colour.g, colour.b);
    cairo_set_line_width(cr, 3.0);
    cairo_move_to(cr, left + 10, y);
    cairo_line_to(cr, left + 36, y);
    cairo_stroke(cr);
    cairo_set_source_rgb(cr, 0.1, 0.1, 0.1);
    Text(cr, curves[i].label, left + 44, y + 5, 14, Align::kLeft);
  }
}

// The dB range: whole steps of kDbStep around every point, at least -12 to +12.
void DbRange(const std::vector<Curve>& curves, double* lowDb, double* highDb) {
  // With points from -13.2 to +3 dB the range becomes -18 to +12: -13.2 / 6 is -2.2, rounded down
  // to -3 steps. Without any points it stays at -12 to +12.
  double low = -12.0, high = 12.0;
  for (const Curve& curve : curves) {
    for (const Point& point : curve.points) {
      low = std::min(low, point.db);
      high = std::max(high, point.db);
    }
  }
  *lowDb = std::floor(low / kDbStep) * kDbStep;
  *highDb = std::ceil(high / kDbStep) * kDbStep;
}

bool DrawPlot(const std::string& path, const std::string& title, const std::vector<Curve>& curves) {
  Font font;
  // Opened before the surface is made, so this return has nothing else to release.
  if (!font.Open(OMBREL_PLOT_FONT)) return false;
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, int(kWidth), int(kHeight));
  cairo_t* cr = cairo_create(surface);
  cairo_set_font_face(cr, font.Face());
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_paint(cr);
  double lowDb = 0.0, highDb = 0.0;
  DbRange(curves, &lowDb, &highDb);
  DrawGrid(cr, lowDb, highDb);
  for (size_t i = 0; i < curves.size(); ++i) {
    DrawCurve(cr, curves[i], kCurveColours[i % std::size(kCurveColours)], lowDb, highDb);
  }
  // Drawn after the curves, as its nearly opaque box is to cover those that run beneath it.
  DrawLegend(cr, curves);
  cairo_set_source_rgb(cr, 0.1, 0.1, 0.1);
  Text(cr, title, (kPlotLeft + kPlotRight) / 2, 34, 17, Align::kCentre);
  cairo_destroy(cr);
  // A cairo surface keeps its first error and ignores later drawing, so one that could not be made
  // is also reported here.
  const cairo_status_t status = cairo_surface_write_to_png(surface, path.c_str());
  cairo_surface_destroy(surface);
  if (status != CAIRO_STATUS_SUCCESS) {
    std::fprintf(stderr, "ombrel-response-plot: cannot write %s: %s\n", path.c_str(),
                 cairo_status_to_string(status));
    return false;
  }
  return true;
}

// Reads each LABEL=OUTPUT.wav against the input; false when a file cannot be read or does
// not match the input.
bool MeasureCurves(const vst3host::AudioBuffer& input, const std::vector<std::string>& specs,
                   std::vector<Curve>* curves) {
  // The input's length sets one transform size for all curves, so its energies are computed once
  // and match every output bin for bin.
  const int size = LargestPowerOfTwoWithin(input.Frames());
  const std::vector<double> inEnergy = BinEnergies(input, size);
  for (const std::string& spec : specs) {
    const size_t equals = spec.find('=');
    // The first '=' divides the two, so a path may contain one but a label may not.
    if (equals == std::string::npos || equals == 0) {
      std::fprintf(stderr, "ombrel-response-plot: a curve is LABEL=OUTPUT.wav, not \"%s\"\n", spec.c_str());
      return false;
    }
    vst3host::AudioBuffer output;
    if (!ReadFirstChannel(spec.substr(equals + 1), &output)) return false;
    // At another rate the same bin would be another frequency. A longer output is accepted, and
    // its frames past `size` are ignored.
    if (output.sampleRate != input.sampleRate || output.Frames() < size) {
      std::fprintf(stderr, "ombrel-response-plot: %s differs from the input in rate or length\n",
                   spec.substr(equals + 1).c_str());
      return false;
    }
    curves->push_back({spec.substr(0, equals), MeasureResponse(inEnergy, BinEnergies(output, size), size,
                                                               input.sampleRate)});
  }
  return true;
}

int Plot(const std::vector<std::string>& args) {
  if (args.size() < 4) {
    Usage();
    return kExitUsage;
  }
  std::string title = "Magnitude response";
  std::vector<std::string> specs;
  for (size_t i = 3; i < args.size(); ++i) {
    // May stand anywhere after the input file, and the last one given wins. As the very last
    // argument it has no text, so it goes on as a curve and is refused for want of '='.
    if (args[i] == "--title" && i + 1 < args.size()) {
      title = args[++i];
      continue;
    }
    specs.push_back(args[i]);
  }
  // Reached when a title was all that followed the input file.
  if (specs.empty()) {
    Usage();
    return kExitUsage;
  }
  vst3host::AudioBuffer input;
  if (!ReadFirstChannel(args[2], &input)) return kExitFailure;
  std::vector<Curve> curves;
  // Every curve is measured before drawing begins, so a bad file leaves no picture written.
  if (!MeasureCurves(input, specs, &curves)) return kExitFailure;
  return DrawPlot(args[1], title, curves) ? kExitOk : kExitFailure;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (!args.empty() && args[0] == "impulse") return WriteImpulse(args);
  if (!args.empty() && args[0] == "plot") return Plot(args);
  Usage();
  return kExitUsage;
}
