// One plug-in parameter: kind, range, step, default, current and previous value, the
// mapping between normalized positions (0..1) and values, display text and typed text.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <limits>
#include <type_traits>

#include "framework/HeapBuffer.h"
#include "framework/TextBuffer.h"

namespace plugfw {

enum ParamType : int32_t {
  kTypeNone = 0,
  kTypeBool = 1,
  kTypeInt = 2,
  kTypeEnum = 3,
  kTypeDouble = 4,
};

// What the parameter measures; the label carries the text hosts show.
enum ParamUnit : int32_t {
  kUnitPercentage = 0,
  kUnitSeconds = 1,
  kUnitMilliseconds = 2,
  kUnitDB = 4,
  kUnitDegrees = 8,
  kUnitFrequency = 12,
  kUnitCustom = 21,
};

// Bit set.
enum ParamFlags : int32_t {
  kFlagsNone = 0,
  kFlagCannotAutomate = 1,
  kFlagStepped = 2,        // every value is rounded to a multiple of the step
  kFlagNegateDisplay = 4,  // the text shows minus the value
  kFlagSignDisplay = 8,    // the text shows an explicit sign
};

enum ParamDisplayMapping : int32_t {
  kDisplayDirect = 0,  // the value as it is
  // Positive values scaled by |display max|, others by |display min|; "-inf " at or below
  // the -inf threshold.
  kDisplayScaledWithInf = 1,
  kDisplayFraction = 2,  // the value as a fraction of display min..display max
};

constexpr int kParamTextSize = 32;  // bytes of a name, label, group or display text field

struct ParamDisplayText {
  double value;
  char text[kParamTextSize];
};

// Parses a number in the "C" format, with the first 'k' (else 'K') standing for the
// decimal point of a value in thousands: "2k5" is 2500, "1.5K" is 1500. Reading stops at
// the first character that does not belong to the number; no number reads as 0.
double ParseKiloNumber(const char* text);

class IParam {
 public:
  using DisplayFunc = std::function<void(double value, TextBuffer& out)>;

  // Maps between normalized positions and values over the parameter's range.
  class Shape {
   public:
    virtual ~Shape() = default;
    // A heap copy of this shape, or null when it cannot be made.
    virtual Shape* Clone() const = 0;
    // Prepares the shape for the parameter's range (after min and max are set).
    virtual void Init(const IParam& param);
    virtual int32_t GetDisplayCurve() const = 0;
    virtual double NormalizedToValue(double x, const IParam& param) const = 0;
    virtual double ValueToNormalized(double value, const IParam& param) const = 0;
  };

  class ShapeLinear : public Shape {
   public:
    Shape* Clone() const override;
    int32_t GetDisplayCurve() const override { return 0; }
    double NormalizedToValue(double x, const IParam& param) const override;
    double ValueToNormalized(double value, const IParam& param) const override;
  };

  // min + x^exponent * (max - min).
  class ShapePowCurve : public Shape {
   public:
    explicit ShapePowCurve(double exponent) : mExponent(exponent) {}
    Shape* Clone() const override;
    int32_t GetDisplayCurve() const override;
    double NormalizedToValue(double x, const IParam& param) const override;
    double ValueToNormalized(double value, const IParam& param) const override;
    double GetExponent() const { return mExponent; }

   private:
    double mExponent;
  };

  // exp(x * mul + add), with the lower end raised to 1e-8 when min <= 0.
  class ShapeExp : public Shape {
   public:
    Shape* Clone() const override;
    void Init(const IParam& param) override;
    int32_t GetDisplayCurve() const override { return 1; }
    double NormalizedToValue(double x, const IParam& param) const override;
    double ValueToNormalized(double value, const IParam& param) const override;

   private:
    double mMul = 1.0;
    double mAdd = 0.0;
  };

  IParam();
  ~IParam();
  IParam(const IParam&) = delete;
  IParam& operator=(const IParam&) = delete;

  // Initialisation. Names, labels and groups longer than 31 bytes are cut at a UTF-8
  // character boundary; null texts count as empty. A type set before stays.
  void InitDouble(const char* name, double defaultVal, double minVal, double maxVal, double step,
                  const char* label = "", int flags = 0, const char* group = "",
                  const Shape& shape = ShapeLinear(), ParamUnit unit = kUnitCustom,
                  DisplayFunc displayFunc = nullptr);
  void InitInt(const char* name, int defaultVal, int minVal, int maxVal, const char* label = "",
               int flags = 0, const char* group = "");
  // Without texts no display texts are added; with texts, item i gets text i (at most one
  // per item; a null text is added as an empty one).
  void InitEnum(const char* name, int defaultVal, int itemCount, const char* label = "",
                int flags = 0, const char* group = "");
  template <typename... MoreTexts>
  void InitEnum(const char* name, int defaultVal, int itemCount, const char* label, int flags,
                const char* group, const char* firstText, MoreTexts... moreTexts) {
    static_assert(std::conjunction<std::is_convertible<MoreTexts, const char*>...>::value,
                  "enum item texts are C strings");
    const char* texts[] = {firstText, static_cast<const char*>(moreTexts)...};
    InitEnumWithTexts(name, defaultVal, itemCount, label, flags, group, texts,
                      static_cast<int>(sizeof...(MoreTexts)) + 1);
  }
  void InitEnumFromList(const char* name, int defaultVal, std::initializer_list<const char*> items,
                        int flags = 0, const char* group = "");
  void InitBool(const char* name, bool defaultVal, const char* label = "", int flags = 0,
                const char* group = "", const char* offText = "off", const char* onText = "on");
  void InitSeconds(const char* name, double defaultVal, double minVal, double maxVal, double step,
                   int flags = 0, const char* group = "");
  void InitFrequency(const char* name, double defaultVal, double minVal, double maxVal,
                     double step, int flags = 0, const char* group = "");
  void InitGain(const char* name, double defaultVal, double minVal, double maxVal, double step,
                int flags = 0, const char* group = "");
  void InitMilliseconds(const char* name, double defaultVal, double minVal, double maxVal,
                        int flags = 0, const char* group = "");
  void InitPercentage(const char* name, double defaultVal, double minVal, double maxVal,
                      int flags = 0, const char* group = "");
  void InitAngleDegrees(const char* name, double defaultVal, double minVal, double maxVal,
                        int flags = 0, const char* group = "");
  // An enum of the notes lowestNote..highestNote named like "C#3"; defaultVal is an item index.
  void InitPitch(const char* name, int defaultVal, int lowestNote, int highestNote, int flags = 0,
                 const char* group = "", bool middleCIsC4 = false);
  // A copy of the other parameter's declaration, with the first searchText in its name
  // replaced (a null replaceText removes it) and newGroup, when non-empty, as the group.
  void InitFromOther(const IParam& other, const char* searchText, const char* replaceText,
                     const char* newGroup);

  // Values. Non-finite inputs, and results that are not finite, are never stored: the
  // value and the previous value then stay as they were.
  double Value() const { return mValue.load(); }
  double PreviousValue() const { return mPreviousValue.load(); }
  void Set(double value);
  void SetNormalized(double normalized);
  // previous value = current value, current value = the default as declared (neither
  // rounded nor clamped).
  void SetToDefault();

  // Rounded to the step when stepped (halves away from zero), then raised to min and
  // lowered to max. A NaN passes through.
  double Constrain(double value) const;
  double FromNormalized(double normalized) const;
  // Constrained, mapped through the shape, clamped to 0..1.
  double ToNormalized(double value) const;
  // The value in effect: the one the plug-in last reacted to (MarkInEffect), which is what
  // it sounds with; the value held (Value) may be newer, set without a reaction yet. The
  // default until the first reaction.
  double ValueInEffect() const { return mValueInEffect.load(); }
  // The value held becomes the value in effect (the plug-in reacts to it).
  void MarkInEffect() { mValueInEffect.store(mValue.load()); }
  // The value the host holds, as far as the plug-in knows: the one it was told last (an edit
  // of the editor's, a restored state's value) or set last on its controller. It hands that
  // value back. NaN until there is one.
  double ValueHostHolds() const { return mValueHostHolds.load(); }
  // The host holds the value held: it is told it, or has set it.
  void MarkHostHolds() { mValueHostHolds.store(mValue.load()); }
  // Whether a host's normalized value stands for the value: it is the value's normalized
  // value, maps to the value, or is the value's normalized value rounded to a float (a host
  // that keeps values as floats hands 0.2 back as 0.2000000030). Any other normalized value
  // is another value, however close.
  bool StandsFor(double normalized, double value) const;
  // Whether the normalized value is a float that doubles mapping to the value round to.
  bool IsFloatCopyFor(double normalized, double value) const;
  // The value a host's normalized value stands for: the value held; else the value in
  // effect; else the value the host holds (ValueHostHolds); else the value it maps to
  // (FromNormalized). A held value newer than the one in effect comes first: it is the
  // host's own edit (set on its controller) coming back, even as a float that is also the
  // normalized value in effect. The value the host holds comes back after a block the host
  // built before (a restore, an edit in the editor or on its controller) has moved the value
  // held: the host then sends its own value, which returns as it was, not as its normalized
  // value maps.
  double HostValueFor(double normalized) const;
  // Holds the value a host's normalized value stands for, which the host then holds (its
  // controller's value); false when it is held already.
  bool SetFromHost(double normalized);

  double GetDefault(bool normalized = false) const;
  void GetBounds(double* minOut, double* maxOut) const;
  double GetMin() const { return mMin; }
  double GetMax() const { return mMax; }
  double GetStep() const { return mStep; }
  ParamType Type() const { return mType; }
  ParamUnit Unit() const { return mUnit; }
  int GetFlags() const { return mFlags; }
  bool GetCanAutomate() const { return (mFlags & kFlagCannotAutomate) == 0; }
  bool GetStepped() const { return (mFlags & kFlagStepped) != 0; }
  bool GetPresetFlag() const { return mPresetFlag; }
  const char* GetName() const { return mName; }
  const char* GetLabel() const { return mLabel; }
  const char* GetGroup() const { return mGroup; }
  const Shape* GetShape() const { return mShape; }

  int GetDisplayPrecision() const { return mDisplayPrecision; }
  // Digits after the decimal point, kept to 0..kMaxDisplayPrecision.
  void SetDisplayPrecision(int precision);
  static constexpr int kMaxDisplayPrecision = 32;

  ParamDisplayMapping GetDisplayMapping() const { return mDisplayMapping; }
  double GetDisplayMin() const { return mDisplayMin; }
  double GetDisplayMax() const { return mDisplayMax; }
  double GetNegInfThreshold() const { return mNegInfThreshold; }
  void SetDisplayMapping(ParamDisplayMapping mapping, double displayMin, double displayMax,
                         double negInfThreshold);

  // Display. Numbers are written in the "C" format whatever the process locale.
  void GetDisplay(double value, bool valueIsNormalized, TextBuffer& out,
                  bool useDisplayTexts = true) const;
  // The display of the current value (not normalized), then a blank and the label when
  // the label is not empty.
  void GetDisplayWithUnit(TextBuffer& out, bool useDisplayTexts = true) const;
  // Appends an entry; the text is cut to 31 bytes at a UTF-8 character boundary. False
  // when the list could not grow (nothing added).
  bool SetDisplayText(double value, const char* text);
  int CountDisplayTexts() const { return mDisplayTexts.GetSize(); }
  // The text of the entry and, when valueOut is non-null, its value; an index outside
  // the list gives "" and leaves valueOut alone.
  const char* GetDisplayTextAt(int index, double* valueOut = nullptr) const;
  // The text of the first entry whose value equals the value exactly, else "".
  const char* GetDisplayTextForValue(double value) const;
  // True with the value of the first entry whose text equals the text exactly.
  bool MapDisplayText(const char* text, double* valueOut) const;
  // The value a typed text stands for: a display-text match, else 0 for bool and enum
  // parameters, else the number read (kilo rule of ParseKiloNumber), negated and mapped as
  // the display is, then constrained. Text that reads as a non-finite number gives NaN,
  // which Set and SetNormalized do not store.
  double StringToValue(const char* text) const;

  void GetJSON(TextBuffer& out, int id) const;
  void PrintDetails() const {}

 private:
  void InitEnumWithTexts(const char* name, int defaultVal, int itemCount, const char* label,
                         int flags, const char* group, const char* const* texts, int textCount);
  void StoreValue(double value);
  double ShapeToValue(double normalized) const;
  double ShapeToNormalized(double value) const;
  void FormatNumber(double value, TextBuffer& out) const;

  ParamType mType = kTypeNone;
  ParamUnit mUnit = kUnitCustom;
  std::atomic<double> mValue{0.0};
  std::atomic<double> mPreviousValue{0.0};
  std::atomic<double> mValueInEffect{0.0};
  std::atomic<double> mValueHostHolds{std::numeric_limits<double>::quiet_NaN()};
  double mMin = 0.0;
  double mMax = 1.0;
  double mStep = 1.0;
  double mDefault = 0.0;
  int32_t mDisplayPrecision = 0;
  int32_t mFlags = 0;
  ParamDisplayMapping mDisplayMapping = kDisplayDirect;
  double mDisplayMin = 0.0;
  double mDisplayMax = 1.0;
  double mNegInfThreshold = -1.0;
  bool mPresetFlag = true;
  char mName[kParamTextSize] = {};
  char mLabel[kParamTextSize] = {};
  char mGroup[kParamTextSize] = {};
  Shape* mShape = nullptr;
  DisplayFunc mDisplayFunc;
  TypedBuffer<ParamDisplayText> mDisplayTexts{HeapBuffer::kDefaultGranularity};
};

}  // namespace plugfw
