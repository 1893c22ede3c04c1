#pragma once

namespace tidewell {

// A comb filter's step: the sample heard a delay ago, fed back at the gain, plus the input. For
// one sample, or lane by lane for neighbouring samples; written into a result, as the 256-bit
// form may not pass its values by value.
template <typename Value>
inline void CombStepInto(const Value& heard, double gain, const Value& input, Value& result) {
    result = heard * gain + input;
}

} // namespace tidewell
