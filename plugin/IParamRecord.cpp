/*
 * Holds a parameter's plain value and converts it to and from the host's 0..1 form and to display
 * text. The Define calls set range, step, curve and decimals, and the conversions rely on these,
 * so they come first. Writes from the host go through the curve, then the step, into one atomic;
 * reads undo the curve. Display texts sit in a byte buffer as fixed-size entries, searched in
 * insertion order.
 */
#include "plugin/IParamRecord.h"

#include "plugin/DecimalText.h"
#include "plugin/SafeConvert.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace tidewell {

namespace {

constexpr int kMaxPrecision = 6;

// The buffer must hold kParamTextSize bytes. Longer text is cut to 31 characters plus the NUL, and
// null becomes the empty text.
void CopyText(char* out, const char* text) {
    std::snprintf(out, kParamTextSize, "%s", text != nullptr ? text : "");
}

} // namespace

IParamRecord::IParamRecord() : mDisplayTexts(4096) {}

void IParamRecord::DefineDouble(const char* name, double defaultValue, double min, double max,
                                double step, const char* label, double curve) {
    // DefineInt and DefineBool set their type before coming here, so only a record still without
    // one becomes a double.
    if (mType == kParamNone) {
        mType = kParamDouble;
    }
    CopyText(mName, name);
    CopyText(mLabel, label);
    mGroup[0] = '\0';
    mMin = min;
    mValue.store(defaultValue, std::memory_order_relaxed);
    mStep = step;
    mDefaultValue = defaultValue;
    mPrecision = 0;
    // Keeps the range at least one step wide, so with a positive step ToNormalized does not divide
    // by zero.
    mMax = max > min + step ? max : min + step;
    // Decimals shown: as many as the step needs, at most six.
    for (double s = step; s != std::floor(s) && mPrecision < kMaxPrecision; s *= 10.0) {
        ++mPrecision;
    }
    // Zero keeps the earlier curve, because ToNormalized divides by it.
    if (curve != 0.0) {
        mCurve = curve;
    }
}

void IParamRecord::DefineInt(const char* name, double defaultValue, double min, double max,
                             const char* label) {
    if (mType == kParamNone) {
        mType = kParamInt;
    }
    DefineDouble(name, defaultValue, min, max, 1.0, label, 1.0);
}

void IParamRecord::DefineBool(const char* name, double defaultValue, const char* label) {
    if (mType == kParamNone) {
        mType = kParamBool;
    }
    DefineDouble(name, defaultValue, 0.0, 1.0, 1.0, label, 1.0);
    AddDisplayText(0, "off");
    AddDisplayText(1, "on");
}

void IParamRecord::AddDisplayText(int value, const char* text) {
    const int count = NDisplayTexts();
    const int entrySize = static_cast<int>(sizeof(DisplayTextEntry));
    mDisplayTexts.SetUsedSize((count + 1) * entrySize);
    // A failed growth leaves the old size, so the new entry is dropped and the earlier ones stay
    // intact.
    if (NDisplayTexts() != count + 1) {
        return;
    }
    DisplayTextEntry entry = {};
    entry.value = value;
    CopyText(entry.text, text);
    std::memcpy(static_cast<unsigned char*>(mDisplayTexts.Data()) + count * entrySize, &entry,
                entrySize);
}

int IParamRecord::NDisplayTexts() const {
    return mDisplayTexts.Size() / static_cast<int>(sizeof(DisplayTextEntry));
}

const DisplayTextEntry* IParamRecord::Entries() const {
    return static_cast<const DisplayTextEntry*>(mDisplayTexts.Data());
}

const char* IParamRecord::GetDisplayText(int index, int* value) const {
    if (index < 0 || index >= NDisplayTexts()) {
        return nullptr;
    }
    if (value != nullptr) {
        *value = Entries()[index].value;
    }
    return Entries()[index].text;
}

const char* IParamRecord::FindDisplayText(int whole) const {
    const int count = NDisplayTexts();
    for (int i = 0; i < count; ++i) {
        if (Entries()[i].value == whole) {
            return Entries()[i].text;
        }
    }
    return "";
}

void IParamRecord::FormatValue(double plain, char* out) const {
    // The lookup uses the value before any negation. Without a matching text, or with an empty
    // one, the number is shown.
    if (NDisplayTexts() > 0) {
        const char* text = FindDisplayText(TruncToInt(plain));
        if (text[0] != '\0') {
            CopyText(out, text);
            return;
        }
    }
    const double x = mNegateDisplay ? -plain : plain;
    if (mPrecision > 0) {
        FormatDecimals(x, mPrecision, out, kParamTextSize);
    } else {
        std::snprintf(out, kParamTextSize, "%d", TruncToInt(x));
    }
}

double IParamRecord::ToNormalized(double plain) const {
    double limited = plain;
    if (plain < mMin) {
        limited = mMin;
    } else if (plain > mMax) {
        limited = mMax;
    }
    // Inverts PlainFromNormalized: with range 0..100 and curve 2, plain 25 gives 0.25, whose
    // square root is 0.5.
    return std::pow((limited - mMin) / (mMax - mMin), 1.0 / mCurve);
}

double IParamRecord::PlainFromNormalized(double normalized) const {
    return std::pow(normalized, mCurve) * (mMax - mMin) + mMin;
}

double IParamRecord::NormalizedAsShown(double normalized) const {
    return ToNormalized(RoundToDecimals(PlainFromNormalized(normalized), mPrecision));
}

double IParamRecord::ShownStep() const {
    return RoundToDecimals(std::pow(10.0, -mPrecision), mPrecision);
}

double IParamRecord::OntoStep(double plain) const {
    // Adding 0.5 before floor sends halves upward: with step 1, 2.5 becomes 3 and -2.5 becomes -2.
    return mType == kParamDouble ? plain : std::floor(plain / mStep + 0.5) * mStep;
}

void IParamRecord::SetFromNormalized(double normalized) {
    const double v = OntoStep(PlainFromNormalized(normalized));
    // The limit follows the stepping, since rounding to the nearest step can pass mMax.
    mValue.store(v < mMax ? v : mMax, std::memory_order_relaxed);
}

void IParamRecord::SetValue(double plain) {
    // NaN fails both range comparisons below, so without this return it would be stored.
    if (std::isnan(plain)) {
        return;
    }
    double v = plain;
    if (plain < mMin) {
        v = mMin;
    } else if (plain > mMax) {
        v = mMax;
    }
    mValue.store(OntoStep(v), std::memory_order_relaxed);
}

} // namespace tidewell
