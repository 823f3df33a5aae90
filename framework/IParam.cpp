/*
 * Holds a plug-in parameter: its range, its value and the ways to show it as text and read it
 * back. The Init methods lead to InitDouble, which stores the settings, the starting value and a
 * copy of the shape. Shapes map between plain values and the host's 0 to 1 scale, and Constrain
 * rounds and limits the result. New values pass through StoreValue, which skips those that are not
 * finite; SetFromHost first recognises a value the host is merely sending back. Numbers are
 * written and read without regard to the locale.
 */
#include "framework/IParam.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <new>

#include "framework/Clamp.h"

namespace plugfw {

namespace {

constexpr int kFormatLimit = 32;       // characters of a display result
constexpr int kJsonLimit = 8192;       // characters of each JSON piece
constexpr int kNumberBufferSize = 400;  // "%.*f" of any double with the largest precision
// Stands in for a minimum of 0 or less, which has no logarithm.
constexpr double kExpShapeFloor = 1e-8;
constexpr int kMaxStepPrecision = 6;

bool IsContinuationByte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// Copies at most kParamTextSize - 1 bytes of the text, never cutting a UTF-8 character;
// a null text gives an empty field. The text may overlap the field.
void CopyTextField(char (&field)[kParamTextSize], const char* text) {
  if (!text) {
    field[0] = 0;
    return;
  }
  size_t length = strnlen(text, kParamTextSize);
  if (length >= kParamTextSize) {
    // text[length] is now the first byte left out. If it continues a character, the cut moves back
    // to that character's first byte, so the character is dropped whole.
    length = kParamTextSize - 1;
    while (length > 0 && IsContinuationByte(text[length])) --length;
  }
  std::memmove(field, text, length);
  field[length] = 0;
}

// value as printf's "%.*f" writes it in the "C" locale; "" when it does not fit.
void FormatFixed(char (&buffer)[kNumberBufferSize], double value, int precision) {
  // to_chars ignores the locale, so the decimal separator is a point. It writes no terminator,
  // hence the byte held back for the 0.
  const std::to_chars_result result =
      std::to_chars(buffer, buffer + kNumberBufferSize - 1, value, std::chars_format::fixed,
                    precision);
  *(result.ec == std::errc() ? result.ptr : buffer) = 0;
}

bool IsCSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool IsHexDigit(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

bool IsDigitOf(char c, bool hex) { return hex ? IsHexDigit(c) : (c >= '0' && c <= '9'); }

// from_chars leaves a value out of range alone, where strtod gives infinity on overflow
// and 0 on underflow: the order of magnitude of the text decides which one it was.
double OutOfRangeValue(const char* digits, bool hex) {
  // Finds where the first non-zero digit stands relative to the point. "1e400" has 1 integer digit
  // and exponent 400, a magnitude of 401, so infinity; "0.001e-400" has two zeros after the point,
  // giving -402, so 0.
  long long integerDigits = 0;
  long long leadingFractionZeros = 0;
  bool seenPoint = false;
  bool seenNonZero = false;
  const char* p = digits;
  for (; IsDigitOf(*p, hex) || (*p == '.' && !seenPoint); ++p) {
    if (*p == '.') {
      seenPoint = true;
    } else if (*p != '0' || seenNonZero) {
      seenNonZero = true;
      if (!seenPoint) ++integerDigits;
    } else if (seenPoint) {
      ++leadingFractionZeros;
    }
  }
  long long exponent = 0;
  const char marker = hex ? 'p' : 'e';
  if (*p == marker || *p == marker - ('a' - 'A')) {
    ++p;
    const bool negative = *p == '-';
    if (*p == '-' || *p == '+') ++p;
    for (; *p >= '0' && *p <= '9'; ++p) {
      // Digits stop counting once the exponent reaches a thousand million, which keeps a very long
      // exponent from overflowing.
      if (exponent < 1000000000LL) exponent = exponent * 10 + (*p - '0');
    }
    if (negative) exponent = -exponent;
  }
  const long long leading = integerDigits > 0 ? integerDigits : -leadingFractionZeros;
  // A hexadecimal digit is worth four powers of two and the exponent after p counts powers of two,
  // hence the factor 4.
  const long long magnitude = leading * (hex ? 4 : 1) + exponent;
  return magnitude > 0 ? std::numeric_limits<double>::infinity() : 0.0;
}

// The leading number of the text, read as strtod reads it in the "C" locale (leading
// white space, a sign, decimal or "0x" hexadecimal, "inf", "nan"); 0 when there is none.
double ReadCNumber(const char* text) {
  if (!text) return 0.0;
  const char* p = text;
  while (IsCSpace(*p)) ++p;
  const bool negative = *p == '-';
  if (*p == '-' || *p == '+') ++p;
  // from_chars takes a minus sign of its own, so without this test "--5" would be read as 5.
  if (*p == '-' || *p == '+') return 0.0;
  const char* end = p + std::strlen(p);

  // from_chars does not accept the "0x" prefix, so it is skipped here, provided a hexadecimal
  // digit follows. Otherwise the text reads as the decimal 0 before the x.
  const bool hex = p[0] == '0' && (p[1] == 'x' || p[1] == 'X') &&
                   (IsHexDigit(p[2]) || (p[2] == '.' && IsHexDigit(p[3])));
  const char* digits = hex ? p + 2 : p;
  double value = 0.0;
  const std::from_chars_result result = std::from_chars(
      digits, end, value, hex ? std::chars_format::hex : std::chars_format::general);
  if (result.ec == std::errc::invalid_argument) return 0.0;
  if (result.ec == std::errc::result_out_of_range) value = OutOfRangeValue(digits, hex);
  return negative ? -value : value;
}

}  // namespace

double ParseKiloNumber(const char* text) {
  if (!text) return 0.0;
  const char* kilo = std::strchr(text, 'k');
  if (!kilo) kilo = std::strchr(text, 'K');
  if (!kilo) return ReadCNumber(text);

  TextBuffer copy;
  if (!copy.Set(text)) return ReadCNumber(text);
  // The k takes the place of the decimal point: "2k5" becomes "2.5" and gives 2500, "10k" becomes
  // "10." and gives 10000. In "1.5k" reading stops at the second point, giving 1500.
  copy.Get()[kilo - text] = '.';
  return ReadCNumber(copy.Get()) * 1000.0;
}

// ---- Shapes ----

void IParam::Shape::Init(const IParam&) {}

IParam::Shape* IParam::ShapeLinear::Clone() const { return new (std::nothrow) ShapeLinear(*this); }

double IParam::ShapeLinear::NormalizedToValue(double x, const IParam& param) const {
  return param.GetMin() + x * (param.GetMax() - param.GetMin());
}

double IParam::ShapeLinear::ValueToNormalized(double value, const IParam& param) const {
  return (value - param.GetMin()) / (param.GetMax() - param.GetMin());
}

IParam::Shape* IParam::ShapePowCurve::Clone() const {
  return new (std::nothrow) ShapePowCurve(*this);
}

// Sorts the exponent into coarse bands, testing the outer one first on either side: 3 gives 6, 2
// gives 4, 0.3 gives 5, 0.5 gives 3 and 1 gives 0.
int32_t IParam::ShapePowCurve::GetDisplayCurve() const {
  if (mExponent > 2.5) return 6;
  if (mExponent > 1.5) return 4;
  if (mExponent < 0.4) return 5;
  if (mExponent < 2.0 / 3.0) return 3;
  return 0;
}

double IParam::ShapePowCurve::NormalizedToValue(double x, const IParam& param) const {
  // With exponent 2 and a range of 0 to 100, x = 0.5 gives 0.25 * 100 = 25; ValueToNormalized
  // takes the square root of 0.25 to get back to 0.5.
  return param.GetMin() + std::pow(x, mExponent) * (param.GetMax() - param.GetMin());
}

double IParam::ShapePowCurve::ValueToNormalized(double value, const IParam& param) const {
  return std::pow((value - param.GetMin()) / (param.GetMax() - param.GetMin()), 1.0 / mExponent);
}

IParam::Shape* IParam::ShapeExp::Clone() const { return new (std::nothrow) ShapeExp(*this); }

// Caches the logarithms of the range, so it has to run again when the range changes. For 20 to
// 20000, mAdd is ln 20 and mMul is ln 1000, so x = 0.5 gives 20 times the square root of 1000,
// about 632.
void IParam::ShapeExp::Init(const IParam& param) {
  const double low = param.GetMin() <= 0.0 ? kExpShapeFloor : param.GetMin();
  mAdd = std::log(low);
  mMul = std::log(param.GetMax() / low);
}

double IParam::ShapeExp::NormalizedToValue(double x, const IParam&) const {
  return std::exp(x * mMul + mAdd);
}

double IParam::ShapeExp::ValueToNormalized(double value, const IParam&) const {
  // A value of 0 has the logarithm minus infinity; ToNormalized clamps the result to 0.
  return (std::log(value) - mAdd) / mMul;
}

// ---- Construction ----

IParam::IParam() : mShape(new (std::nothrow) ShapeLinear()) {}

IParam::~IParam() { delete mShape; }

// ---- Initialisation ----

void IParam::InitDouble(const char* name, double defaultVal, double minVal, double maxVal,
                        double step, const char* label, int flags, const char* group,
                        const Shape& shape, ParamUnit unit, DisplayFunc displayFunc) {
  // The outermost Init decides the type: InitBool marks the parameter as bool before it calls
  // InitEnum, and the Init methods further down then leave that type alone.
  if (mType == kTypeNone) mType = kTypeDouble;
  CopyTextField(mName, name);
  CopyTextField(mLabel, label);
  CopyTextField(mGroup, group);

  mMin = minVal;
  // Keeps the range at least one step wide: 0 to 0 with step 1 becomes 0 to 1. With a step above
  // 0, ShapeLinear then has no zero width to divide by.
  mMax = maxVal < minVal + step ? minVal + step : maxVal;
  mStep = step;
  mDefault = defaultVal;
  mUnit = unit;
  mFlags = flags;
  mDisplayFunc = std::move(displayFunc);

  // Constrain reads the range, step and flags, so they have to be set before this point.
  StoreValue(Constrain(defaultVal));
  MarkInEffect();

  // Counts how often the step must be multiplied by 10 to become whole: 0.25 goes to 2.5 and 25,
  // so 2 decimals. The cap ends the loop for steps such as one third.
  mDisplayPrecision = 0;
  for (double scaled = step; std::floor(scaled) != scaled && mDisplayPrecision < kMaxStepPrecision;
       scaled *= 10.0) {
    ++mDisplayPrecision;
  }

  // The clone comes first: the shape given may be the one owned here.
  if (Shape* clone = shape.Clone()) {
    delete mShape;
    mShape = clone;
  }
  // Runs after the range is stored, because ShapeExp derives its logarithms from it. If the clone
  // failed, the shape kept is still set up for the new range.
  if (mShape) mShape->Init(*this);
}

void IParam::InitInt(const char* name, int defaultVal, int minVal, int maxVal, const char* label,
                     int flags, const char* group) {
  if (mType == kTypeNone) mType = kTypeInt;
  // kFlagStepped makes Constrain round to the step of 1.
  InitDouble(name, defaultVal, minVal, maxVal, 1.0, label, flags | kFlagStepped, group,
             ShapeLinear(), kUnitCustom);
}

void IParam::InitEnum(const char* name, int defaultVal, int itemCount, const char* label,
                      int flags, const char* group) {
  if (mType == kTypeNone) mType = kTypeEnum;
  InitInt(name, defaultVal, 0, itemCount - 1, label, flags | kFlagStepped, group);
}

void IParam::InitEnumWithTexts(const char* name, int defaultVal, int itemCount, const char* label,
                               int flags, const char* group, const char* const* texts,
                               int textCount) {
  InitEnum(name, defaultVal, itemCount, label, flags, group);
  if (!texts || !texts[0]) return;
  // The second limit keeps a short text array from being read past its end.
  for (int i = 0; i < itemCount && i < textCount; ++i) SetDisplayText(i, texts[i]);
}

void IParam::InitEnumFromList(const char* name, int defaultVal,
                              std::initializer_list<const char*> items, int flags,
                              const char* group) {
  const int count = static_cast<int>(items.size());
  InitEnum(name, defaultVal, count, "", flags, group);
  int value = 0;
  for (const char* item : items) SetDisplayText(value++, item);
}

void IParam::InitBool(const char* name, bool defaultVal, const char* label, int flags,
                      const char* group, const char* offText, const char* onText) {
  if (mType == kTypeNone) mType = kTypeBool;
  InitEnum(name, defaultVal ? 1 : 0, 2, label, flags, group, offText, onText);
}

void IParam::InitSeconds(const char* name, double defaultVal, double minVal, double maxVal,
                         double step, int flags, const char* group) {
  InitDouble(name, defaultVal, minVal, maxVal, step, "Seconds", flags, group, ShapeLinear(),
             kUnitSeconds);
}

void IParam::InitFrequency(const char* name, double defaultVal, double minVal, double maxVal,
                           double step, int flags, const char* group) {
  // The logarithmic shape gives equal frequency ratios equal distances on the 0 to 1 scale.
  InitDouble(name, defaultVal, minVal, maxVal, step, "Hz", flags, group, ShapeExp(),
             kUnitFrequency);
}

void IParam::InitGain(const char* name, double defaultVal, double minVal, double maxVal,
                      double step, int flags, const char* group) {
  InitDouble(name, defaultVal, minVal, maxVal, step, "dB", flags, group, ShapeLinear(), kUnitDB);
}

void IParam::InitMilliseconds(const char* name, double defaultVal, double minVal, double maxVal,
                              int flags, const char* group) {
  InitDouble(name, defaultVal, minVal, maxVal, 1.0, "ms", flags, group, ShapeLinear(),
             kUnitMilliseconds);
}

void IParam::InitPercentage(const char* name, double defaultVal, double minVal, double maxVal,
                            int flags, const char* group) {
  InitDouble(name, defaultVal, minVal, maxVal, 1.0, "%", flags, group, ShapeLinear(),
             kUnitPercentage);
}

void IParam::InitAngleDegrees(const char* name, double defaultVal, double minVal, double maxVal,
                              int flags, const char* group) {
  InitDouble(name, defaultVal, minVal, maxVal, 1.0, "degrees", flags, group, ShapeLinear(),
             kUnitDegrees);
}

void IParam::InitPitch(const char* name, int defaultVal, int lowestNote, int highestNote,
                       int flags, const char* group, bool middleCIsC4) {
  static const char* const kNoteNames[12] = {"C ", "C#", "D ", "D#", "E ", "F ",
                                             "F#", "G ", "G#", "A ", "A#", "B "};
  if (mType == kTypeNone) mType = kTypeEnum;
  // Values count from the lowest note: with lowestNote 36, value 0 stands for note 36, and
  // defaultVal counts the same way.
  InitEnum(name, defaultVal, highestNote - lowestNote + 1, "", flags, group);
  for (int note = lowestNote; note <= highestNote; ++note) {
    // Floor division keeps notes below 0 inside the table.
    const int octaveIndex = note >= 0 ? note / 12 : -((11 - note) / 12);
    // Note 60 has octave index 5 and shows as "C 4" when middleCIsC4 is set, else as "C 3". Note
    // -1 has index -1 and table entry 11, "B ".
    const int octave = octaveIndex - (middleCIsC4 ? 1 : 2);
    char text[kParamTextSize];
    std::snprintf(text, sizeof(text), "%s%i", kNoteNames[note - octaveIndex * 12], octave);
    SetDisplayText(note - lowestNote, text);
  }
}

void IParam::InitFromOther(const IParam& other, const char* searchText, const char* replaceText,
                           const char* newGroup) {
  if (mType == kTypeNone) mType = other.mType;

  // The name is composed in a local buffer long enough to decide the cut of the field.
  char composed[kParamTextSize * 2];
  // Just the first match is replaced: "Osc 1 Gain" with "1" replaced by "2" becomes "Osc 2 Gain".
  // A null replaceText removes the match.
  const char* found = (searchText && *searchText) ? std::strstr(other.mName, searchText) : nullptr;
  if (found) {
    const size_t prefix = static_cast<size_t>(found - other.mName);
    const char* suffix = found + std::strlen(searchText);
    std::snprintf(composed, sizeof(composed), "%.*s%s%s", static_cast<int>(prefix), other.mName,
                  replaceText ? replaceText : "", suffix);
  } else {
    std::snprintf(composed, sizeof(composed), "%s", other.mName);
  }
  char label[kParamTextSize];
  char group[kParamTextSize];
  CopyTextField(label, other.mLabel);
  CopyTextField(group, (newGroup && *newGroup) ? newGroup : other.mGroup);

  const int textCount = other.CountDisplayTexts();
  // The other's default is passed on, so the value held starts there and not at the other's
  // current value.
  InitDouble(composed, other.mDefault, other.mMin, other.mMax, other.mStep, label, other.mFlags,
             group, other.mShape ? *other.mShape : static_cast<const Shape&>(ShapeLinear()),
             other.mUnit, other.mDisplayFunc);
  // SetDisplayText lengthens this object's list. With textCount taken beforehand, the loop ends
  // even when other is this same object.
  for (int i = 0; i < textCount; ++i) {
    const ParamDisplayText entry = other.mDisplayTexts.Get()[i];
    SetDisplayText(entry.value, entry.text);
  }
}

// ---- Values ----

void IParam::StoreValue(double value) {
  if (!std::isfinite(value)) return;
  mPreviousValue.store(mValue.load());
  mValue.store(value);
}

void IParam::Set(double value) {
  // Tested before Constrain, which would turn infinity into an end of the range that StoreValue
  // then accepts.
  if (!std::isfinite(value)) return;
  StoreValue(Constrain(value));
}

void IParam::SetNormalized(double normalized) {
  if (!std::isfinite(normalized)) return;
  StoreValue(FromNormalized(normalized));
}

void IParam::SetToDefault() { StoreValue(mDefault); }

double IParam::Constrain(double value) const {
  // Steps count from 0, not from the minimum. With step 5 and a range of 0 to 12, 11 rounds to 10,
  // while 13 rounds to 15 and is then clamped to 12, so an end of the range need not be a multiple
  // of the step.
  if ((mFlags & kFlagStepped) && mStep != 0.0) value = std::round(value / mStep) * mStep;
  return Clamp(value, mMin, mMax);
}

double IParam::ShapeToValue(double normalized) const {
  // The shape is null when its allocation failed; the parameter then behaves as linear.
  if (!mShape) return mMin + normalized * (mMax - mMin);
  return mShape->NormalizedToValue(normalized, *this);
}

double IParam::ShapeToNormalized(double value) const {
  if (!mShape) return (value - mMin) / (mMax - mMin);
  return mShape->ValueToNormalized(value, *this);
}

double IParam::FromNormalized(double normalized) const {
  return Constrain(ShapeToValue(normalized));
}

double IParam::ToNormalized(double value) const {
  return Clamp(ShapeToNormalized(Constrain(value)), 0.0, 1.0);
}

namespace {

// The normalized value as a host that keeps floats holds it.
double AsFloat(double normalized) { return static_cast<double>(static_cast<float>(normalized)); }

// The end of the span of doubles that round to the float, towards its neighbour: half way
// to the neighbour, the half-way double itself only where it rounds to this float (a tie
// goes to the even float, as static_cast<float> rounds).
double RoundingSpanEnd(float kept, float towards) {
  const double neighbour = static_cast<double>(std::nextafter(kept, towards));
  const double halfWay = (static_cast<double>(kept) + neighbour) / 2.0;
  // For 1.0f the half-way point upwards, 1 + 2^-24, rounds back to 1 and belongs to its span. The
  // next float, 1 + 2^-23, does not own that point, so its span starts one double above it.
  if (static_cast<float>(halfWay) == kept) return halfWay;
  return std::nextafter(halfWay, static_cast<double>(kept));
}

}  // namespace

// Whether the normalized value, a float, is the float copy of a normalized value that maps
// to the value: the doubles that round to that float map, in order, to a span that holds it.
// Near the ends of a range the mapping back (ToNormalized) is not exact, and the value's
// own normalized value may round to the next float rather than to the one the host keeps.
bool IParam::IsFloatCopyFor(double normalized, double value) const {
  const float kept = static_cast<float>(normalized);
  if (!std::isfinite(kept) || static_cast<double>(kept) != normalized) return false;
  const double lowest = RoundingSpanEnd(kept, -HUGE_VALF);
  const double highest = RoundingSpanEnd(kept, HUGE_VALF);
  // The span of 0 starts below 0 and that of 1 ends above 1; the limits keep the shapes within the
  // scale they map.
  const double from = FromNormalized(std::max(lowest, 0.0));
  const double to = FromNormalized(std::min(highest, 1.0));
  return std::min(from, to) <= value && value <= std::max(from, to);
}

bool IParam::StandsFor(double normalized, double value) const {
  // On a linear, unstepped range of 0 to 1 with 0.1 held, a float host sends back about
  // 0.1000000015. That neither equals the value's own 0.1 nor maps to it, but it equals
  // AsFloat(own), so it stands for 0.1.
  const double own = ToNormalized(value);
  return normalized == own || FromNormalized(normalized) == value || normalized == AsFloat(own) ||
         IsFloatCopyFor(normalized, value);
}

double IParam::HostValueFor(double normalized) const {
  const double held = Value();
  // The value held is tried first, so an echo from the host does not move it. The value in effect
  // and the one last taken from the host follow; a number that stands for none of them is mapped
  // afresh.
  if (StandsFor(normalized, held)) return held;
  const double inEffect = ValueInEffect();
  if (inEffect != held && StandsFor(normalized, inEffect)) return inEffect;
  const double hosts = ValueHostHolds();
  if (!std::isnan(hosts) && hosts != held && hosts != inEffect && StandsFor(normalized, hosts)) return hosts;
  return FromNormalized(normalized);
}

bool IParam::SetFromHost(double normalized) {
  if (!std::isfinite(normalized)) return false;
  const double value = HostValueFor(normalized);
  // Recorded even when the value held does not change, so that HostValueFor can recognise the same
  // number after the value held has moved on.
  mValueHostHolds.store(value);
  // An echo ends here and leaves mPreviousValue untouched; true means that the value held has
  // changed.
  if (value == Value()) return false;
  StoreValue(value);
  return true;
}

double IParam::GetDefault(bool normalized) const {
  return normalized ? ToNormalized(mDefault) : mDefault;
}

void IParam::GetBounds(double* minOut, double* maxOut) const {
  if (minOut) *minOut = mMin;
  if (maxOut) *maxOut = mMax;
}

void IParam::SetDisplayPrecision(int precision) {
  mDisplayPrecision = Clamp(precision, 0, kMaxDisplayPrecision);
}

void IParam::SetDisplayMapping(ParamDisplayMapping mapping, double displayMin, double displayMax,
                               double negInfThreshold) {
  mDisplayMapping = mapping;
  mDisplayMin = displayMin;
  mDisplayMax = displayMax;
  mNegInfThreshold = negInfThreshold;
}

// ---- Display ----

void IParam::GetDisplay(double value, bool valueIsNormalized, TextBuffer& out,
                        bool useDisplayTexts) const {
  if (valueIsNormalized) value = FromNormalized(value);
  // The display function gets the plain value and takes precedence over the texts, even when
  // useDisplayTexts is set.
  if (mDisplayFunc) {
    mDisplayFunc(value, out);
    return;
  }
  if (useDisplayTexts) {
    const char* text = GetDisplayTextForValue(value);
    if (*text) {
      out.Set(text, kFormatLimit);
      return;
    }
  }
  FormatNumber(value, out);
}

void IParam::GetDisplayWithUnit(TextBuffer& out, bool useDisplayTexts) const {
  GetDisplay(Value(), false, out, useDisplayTexts);
  if (!mLabel[0]) return;
  out.Append(" ");
  out.Append(mLabel);
}

void IParam::FormatNumber(double value, TextBuffer& out) const {
  double v = (mFlags & kFlagNegateDisplay) ? -value : value;
  if (v == 0.0) v = 0.0;  // no "-0"
  char number[kNumberBufferSize];

  if (mDisplayPrecision == 0) {
    // Rounded here because fixed formatting without decimals would turn 2.5 into "2", where
    // std::round gives 3. A value such as -0.4 rounds to -0, which the next line turns into 0.
    double rounded = std::round(v);
    if (rounded == 0.0) rounded = 0.0;
    FormatFixed(number, rounded, 0);
    out.Set(number, kFormatLimit);
    return;
  }
  if ((mFlags & kFlagSignDisplay) && v != 0.0) {
    FormatFixed(number, v, mDisplayPrecision);
    out.SetFormatted(kFormatLimit, "%s%s", std::signbit(v) ? "" : "+", number);
    return;
  }
  // With limits of -60 and 12 and a threshold of -60, 0.5 shows as 6, -0.5 as -30 and -1 as "-inf
  // ".
  if (mDisplayMapping == kDisplayScaledWithInf) {
    if (v > 0.0) {
      v *= std::fabs(mDisplayMax);
    } else {
      v *= std::fabs(mDisplayMin);
      if (v <= mNegInfThreshold) {
        out.Set("-inf ", kFormatLimit);
        return;
      }
    }
  } else if (mDisplayMapping == kDisplayFraction) {
    v = (mDisplayMax - mDisplayMin) * v + mDisplayMin;
  }
  FormatFixed(number, v, mDisplayPrecision);
  out.Set(number, kFormatLimit);
}

bool IParam::SetDisplayText(double value, const char* text) {
  // The text may live in this list, which can move when it grows.
  ParamDisplayText entry;
  entry.value = value;
  CopyTextField(entry.text, text);
  const int count = mDisplayTexts.GetSize();
  mDisplayTexts.Resize(count + 1);
  // Resize reports failure by leaving the size as it was. The list may have moved on success, so
  // its pointer is fetched afterwards.
  if (mDisplayTexts.GetSize() != count + 1) return false;
  mDisplayTexts.Get()[count] = entry;
  return true;
}

// The text returned points into the list, so do not keep it across a SetDisplayText call. A bad
// index gives an empty text and leaves valueOut alone.
const char* IParam::GetDisplayTextAt(int index, double* valueOut) const {
  if (index < 0 || index >= CountDisplayTexts()) return "";
  const ParamDisplayText& entry = mDisplayTexts.Get()[index];
  if (valueOut) *valueOut = entry.value;
  return entry.text;
}

const char* IParam::GetDisplayTextForValue(double value) const {
  const int count = CountDisplayTexts();
  for (int i = 0; i < count; ++i) {
    const ParamDisplayText& entry = mDisplayTexts.Get()[i];
    // Exact comparison suits whole-number steps, as Constrain rounds to exactly those numbers.
    // With two entries for one value, the earlier one is found.
    if (entry.value == value) return entry.text;
  }
  return "";
}

bool IParam::MapDisplayText(const char* text, double* valueOut) const {
  // A null text is matched as an empty one; the comparison below is exact, including upper and
  // lower case.
  if (!text) text = "";
  const int count = CountDisplayTexts();
  for (int i = 0; i < count; ++i) {
    const ParamDisplayText& entry = mDisplayTexts.Get()[i];
    if (std::strcmp(entry.text, text) == 0) {
      if (valueOut) *valueOut = entry.value;
      return true;
    }
  }
  return false;
}

double IParam::StringToValue(const char* text) const {
  double value = 0.0;
  if (MapDisplayText(text, &value)) return value;
  // A bool or enum text that matches no entry gives 0 and is not read as a number.
  if (mType == kTypeBool || mType == kTypeEnum) return 0.0;

  value = ParseKiloNumber(text);
  if (mFlags & kFlagNegateDisplay) value = -value;
  if (mDisplayMapping == kDisplayScaledWithInf) {
    // Undoes the display scaling: with a maximum of 12, "6" gives 0.5. A limit of 0 gives 0
    // instead of a division by zero.
    const double divisor = value > 0.0 ? std::fabs(mDisplayMax) : std::fabs(mDisplayMin);
    value = divisor == 0.0 ? 0.0 : value / divisor;
  } else if (mDisplayMapping == kDisplayFraction) {
    value = (value - mDisplayMin) / (mDisplayMax - mDisplayMin);
  }
  // Tested before Constrain, which would clamp infinity to an end of the range. Set ignores the
  // NaN returned, so the value held stays.
  if (!std::isfinite(value)) return std::numeric_limits<double>::quiet_NaN();
  return Constrain(value);
}

void IParam::GetJSON(TextBuffer& out, int id) const {
  // Indexed by mType, so the order must follow the type constants.
  static const char* const kTypeNames[] = {nullptr, "bool", "int", "enum", "float"};
  char number[kNumberBufferSize];
  out.AppendFormatted(kJsonLimit, "{");
  out.AppendFormatted(kJsonLimit, "\"id\":%i, ", id);
  out.AppendFormatted(kJsonLimit, "\"name\":\"%s\", ", mName);
  if (mType >= kTypeBool && mType <= kTypeDouble) {
    out.AppendFormatted(kJsonLimit, "\"type\":\"%s\", ", kTypeNames[mType]);
  }
  // FormatFixed keeps the decimal point that JSON requires, where "%f" would follow the locale.
  FormatFixed(number, mMin, 6);
  out.AppendFormatted(kJsonLimit, "\"min\":%s, ", number);
  FormatFixed(number, mMax, 6);
  out.AppendFormatted(kJsonLimit, "\"max\":%s, ", number);
  FormatFixed(number, mDefault, 6);
  out.AppendFormatted(kJsonLimit, "\"default\":%s, ", number);
  out.AppendFormatted(kJsonLimit, "\"rate\":\"control\"");
  out.AppendFormatted(kJsonLimit, "}");
}

}  // namespace plugfw
