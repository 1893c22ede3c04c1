/*
 * Holds the two fixed coefficient tables of the tone filter, picks one by base rate and clears the
 * filter's histories. The recursion itself runs in ToneFilterLanes, which reads the tables through
 * the two accessors.
 */
#include "engine/ToneFilter.h"

#include "engine/RateTable.h"

namespace tidewell {

namespace {

// b0..b10 per set: set 0 for 48000 Hz, set 1 for 44100 Hz.
const double kFeedForward[2][ToneFilter::kOrder + 1] = {
    {0.078915119171143, 0.147879251443463, 0.012599601601818, 0.019512582080113, -0.008908523527327,
     -0.036932751900855, -0.071052320665821, -0.045998424719119, -0.023427973565, 0.024347853485174,
     0.024675129719174},
    {0.080582853974573, 0.15945312926773, 0.010933199359605, 0.018336966517931, -0.041560883611149,
     -0.066258089882184, -0.080719951527616, -0.029571162438856, 0.010490482455403,
     0.057425925714936, 0.050576560895682},
};

// a1..a10 per set, added in the recursion (the negated denominator).
const double kFeedBack[2][ToneFilter::kOrder] = {
    {2.221618712585955, -1.65135118717392, 0.265428681326281, 0.170402342684136, -0.180371453956776,
     0.41706534470631, -0.556810105641119, 0.499439821124975, -0.332709190922508,
     0.110397649448363},
    {2.327504780169619, -2.10621373624878, 1.11016428292072, -0.837458622667882, 0.905464089952015,
     -0.801964544728381, 0.697285642919321, -0.56578025317785, 0.279683496231263,
     -0.057989981211733},
};

} // namespace

// The set is not range-checked: it must be 0 or 1. The pointer leads to 11 values in static
// storage.
const double* ToneFilter::FeedForwardCoefficients(int set) {
    return kFeedForward[set];
}

// Ten values, where entry i weights the output i + 1 samples back.
const double* ToneFilter::FeedBackCoefficients(int set) {
    return kFeedBack[set];
}

// Rate, coefficient set and gain stay as they are.
void ToneFilter::Silence() {
    for (int i = 0; i < kOrder; ++i) {
        inputHistory[i] = 0.0;
        outputHistory[i] = 0.0;
    }
}

void ToneFilter::SetBaseRate(double rate) {
    baseRate = rate;
    // Histories carry over a change of set; ToneFilterLanes::Begin notices the new number and
    // reloads its coefficients.
    coefficientSet = TruncateRate(rate) == 44100 ? 1 : 0;
}

} // namespace tidewell
