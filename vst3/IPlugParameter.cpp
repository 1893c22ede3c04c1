/*
 * Presents one parameter record to the host as a VST3 parameter. The constructor fills the host's
 * description from the record once, while later conversions between normalized values, plain
 * values and text ask the record each time. Typed text is narrowed, its leading decimal number is
 * cut out and parsed under the "C" locale, and the record turns the result into a normalized
 * value.
 */
#include "vst3/IPlugParameter.h"

#include "plugin/SafeConvert.h"
#include "vst3/Vst3Text.h"

#include <cctype>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <locale.h>

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace tidewell {

namespace {

constexpr int kNarrowTextSize = 128;

// Length of the longest prefix that is a plain decimal number, or 0. The number is scanned
// here rather than by strtod alone, which would also accept "nan", "inf" and hex forms.
int DecimalNumberLength(const char* text) {
    int i = 0;
    if (text[i] == '+' || text[i] == '-') {
        ++i;
    }
    int digits = 0;
    while (std::isdigit(static_cast<unsigned char>(text[i]))) {
        ++i;
        ++digits;
    }
    if (text[i] == '.') {
        ++i;
        while (std::isdigit(static_cast<unsigned char>(text[i]))) {
            ++i;
            ++digits;
        }
    }
    // Digits on either side of the point count together, so ".5" and "5." are numbers while "-"
    // and "." are not.
    if (digits == 0) {
        return 0;
    }
    if (text[i] == 'e' || text[i] == 'E') {
        // The exponent is scanned with a separate index and joins the number only if it has a
        // digit: "2e-3x" gives length 4, but "3e+" gives 1.
        int j = i + 1;
        if (text[j] == '+' || text[j] == '-') {
            ++j;
        }
        if (std::isdigit(static_cast<unsigned char>(text[j]))) {
            while (std::isdigit(static_cast<unsigned char>(text[j]))) {
                ++j;
            }
            i = j;
        }
    }
    return i;
}

} // namespace

IPlugParameter::IPlugParameter(IParamRecord* record, ParamID id, UnitID unit)
    : paramRecord(record) {
    WidenText(record->Name(), info.title);
    // When the current value is displayed as a text, the units stay empty so that no label stands
    // beside a word.
    const bool shownAsText = record->FindDisplayText(TruncToInt(record->Value()))[0] != '\0';
    WidenText(shownAsText ? "" : record->Label(), info.units);
    info.shortTitle[0] = 0;
    // VST3 takes 0 as continuous and otherwise counts the steps between values, not the values: a
    // range of 0 to 3 gives 3 steps for four values.
    info.stepCount = record->Type() == kParamDouble ? 0 : TruncToInt(record->Max() - record->Min());
    info.defaultNormalizedValue = record->ToNormalized(record->DefaultValue());
    valueNormalized = info.defaultNormalizedValue;
    info.flags = record->CanAutomate() ? ParameterInfo::kCanAutomate : 0;
    info.unitId = unit;
    info.id = id;
    precision = record->Precision();
}

IPlugParameter::~IPlugParameter() = default;

void IPlugParameter::toString(ParamValue valueNormalized, String128 string) const {
    char text[kParamTextSize];
    paramRecord->FormatValue(paramRecord->PlainFromNormalized(valueNormalized), text);
    WidenText(text, string);
}

bool IPlugParameter::fromString(const TChar* string, ParamValue& valueNormalized) const {
    char text[kNarrowTextSize];
    NarrowText(string, text, kNarrowTextSize);
    // Text without a number reads as 0, so "abc" yields the normalized form of plain 0 and still
    // reports success.
    valueNormalized = paramRecord->ToNormalized(ReadLeadingNumber(text));
    return true;
}

ParamValue IPlugParameter::toPlain(ParamValue valueNormalized) const {
    return paramRecord->PlainFromNormalized(valueNormalized);
}

ParamValue IPlugParameter::toNormalized(ParamValue plainValue) const {
    return paramRecord->ToNormalized(plainValue);
}

double IPlugParameter::ReadLeadingNumber(const char* text) {
    if (text == nullptr) {
        return 0.0;
    }
    // The cast matters because isspace is undefined for negative char values other than EOF.
    while (std::isspace(static_cast<unsigned char>(*text))) {
        ++text;
    }
    int length = DecimalNumberLength(text);
    if (length == 0) {
        return 0.0;
    }
    char number[kNarrowTextSize];
    // Copying just the scanned prefix keeps strtod from reading further: "0x1F" arrives as "0".
    // Numbers longer than 127 characters are cut.
    length = length < kNarrowTextSize ? length : kNarrowTextSize - 1;
    std::memcpy(number, text, static_cast<size_t>(length));
    number[length] = '\0';
    // The point is a point whatever locale the host set. Out of range, the result is
    // +-HUGE_VAL or 0: both defined, and limited by the record.
#ifdef _WIN32
    static const _locale_t cLocale = _create_locale(LC_NUMERIC, "C");
    if (cLocale == nullptr) {
        return std::strtod(number, nullptr);
    }
    return _strtod_l(number, nullptr, cLocale);
#else
    static const locale_t cLocale = newlocale(LC_NUMERIC_MASK, "C", static_cast<locale_t>(0));
    // The fallback follows the current locale, where a decimal comma would make "1.5" stop at 1.
    if (cLocale == static_cast<locale_t>(0)) {
        return std::strtod(number, nullptr);
    }
    return strtod_l(number, nullptr, cLocale);
#endif
}

} // namespace tidewell
