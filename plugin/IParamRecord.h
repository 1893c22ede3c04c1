#pragma once

#include "plugin/IHeapBuffer.h"

#include <atomic>
#include <cstdint>

namespace tidewell {

// Size of every text of a parameter (name, label, group, display texts and formatted values),
// terminating NUL included.
constexpr int kParamTextSize = 32;

enum ParamType : int32_t {
    kParamNone = 0,
    kParamBool = 1,
    kParamInt = 2,
    kParamEnum = 3,
    kParamDouble = 4,
};

struct DisplayTextEntry {
    int32_t value;
    char text[kParamTextSize];
};

// One parameter: range, step, curve, current and default plain values, texts. The plain value
// is stored; the host's 0..1 form is computed through the curve on demand. Nothing here locks.
// The value is atomic because a host's UI thread reads and writes it without the plug-in lock
// while the audio thread runs.
class IParamRecord {
public:
    IParamRecord();

    IParamRecord(const IParamRecord&) = delete;
    IParamRecord& operator=(const IParamRecord&) = delete;

    // Definition, from the effect's constructor.
    void DefineDouble(const char* name, double defaultValue, double min, double max, double step,
                      const char* label = "", double curve = 1.0);
    void DefineInt(const char* name, double defaultValue, double min, double max,
                   const char* label = "");
    void DefineBool(const char* name, double defaultValue, const char* label = "");
    void SetCurve(double curve) { mCurve = curve; }
    // Appends a text for a whole value; an earlier text for the same value keeps precedence.
    void AddDisplayText(int value, const char* text);

    // The text of the first entry for whole, or the empty text.
    const char* FindDisplayText(int whole) const;
    // Writes the display form of a plain value into out (kParamTextSize bytes); decimals round
    // as FormatDecimals rounds them.
    void FormatValue(double plain, char* out) const;
    void FormatCurrent(char* out) const { FormatValue(Value(), out); }

    double ToNormalized(double plain) const;
    double CurrentNormalized() const { return ToNormalized(Value()); }
    // No stepping and no limit: the plain value shown for a normalized one.
    double PlainFromNormalized(double normalized) const;
    // The normalized form of the value that normalized displays as: its plain value rounded to
    // the decimals shown and limited to the range. What an editor's drags and wheel store, so
    // that the value stored and heard is the one the user sees.
    double NormalizedAsShown(double normalized) const;
    // The smallest change the display shows: 10^-precision.
    double ShownStep() const;
    // Brought onto the step (all types but kParamDouble) and limited to max only.
    void SetFromNormalized(double normalized);
    // Limited to min..max and brought onto the step like a host's value; NaN leaves the value
    // unchanged.
    void SetValue(double plain);

    ParamType Type() const { return mType; }
    double Value() const { return mValue.load(std::memory_order_relaxed); }
    double Min() const { return mMin; }
    double Max() const { return mMax; }
    double Step() const { return mStep; }
    double Curve() const { return mCurve; }
    double DefaultValue() const { return mDefaultValue; }
    int Precision() const { return mPrecision; }
    const char* Name() const { return mName; }
    const char* Label() const { return mLabel; }
    const char* Group() const { return mGroup; }
    bool NegateDisplay() const { return mNegateDisplay; }
    void SetNegateDisplay(bool negate) { mNegateDisplay = negate; }
    bool CanAutomate() const { return mCanAutomate; }
    void SetCanAutomate(bool canAutomate) { mCanAutomate = canAutomate; }

    // Display texts in insertion order (for list menus); null for an index outside them.
    int NDisplayTexts() const;
    const char* GetDisplayText(int index, int* value = nullptr) const;

private:
    const DisplayTextEntry* Entries() const;
    // The nearest step for every type but kParamDouble, which is never stepped.
    double OntoStep(double plain) const;

    ParamType mType = kParamNone;
    std::atomic<double> mValue{0.0};
    double mMin = 0.0;
    double mMax = 1.0;
    double mStep = 1.0;
    double mCurve = 1.0;
    double mDefaultValue = 0.0;
    int mPrecision = 0;
    char mName[kParamTextSize] = {};
    char mLabel[kParamTextSize] = {};
    char mGroup[kParamTextSize] = {};
    bool mNegateDisplay = false;
    bool mCanAutomate = true;
    IHeapBuffer mDisplayTexts;
};

} // namespace tidewell
