#include "engine/RestGate.h"

#include <cfloat>
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "engine/MonoAverage.h"

namespace tidewell {

namespace {

// The silence rule sample by sample: a taken sample is silent when it is 0 or not finite; a
// frame is silent when what the effect takes of it is.
bool SampleSilent(double x) {
    return !(std::fabs(x) > 0.0 && std::isfinite(x));
}

double TakenAsFinite(double x) {
    return std::isfinite(x) ? x : 0.0;
}

int ModelSilenceFrom(const std::vector<double>& left, const std::vector<double>& right, int first,
                     RestGate::Taken taken) {
    int j = first;
    for (; j < static_cast<int>(left.size()); ++j) {
        bool silent;
        if (taken.averaged) {
            silent = MonoAverage(TakenAsFinite(left[j]), TakenAsFinite(right[j])) == 0.0;
        } else if (taken.secondInputMissing) {
            silent = SampleSilent(left[j]);
        } else {
            silent = SampleSilent(left[j]) && SampleSilent(right[j]);
        }
        if (!silent) {
            break;
        }
    }
    return j - first;
}

TEST(RestGate, SilenceAtRestEndsAtTheFirstSoundingFrameWhereverItFalls) {
    // One special value in an otherwise silent stretch, at every position of either input, for
    // every way of taking the inputs and two starting frames: the scan must stop exactly where
    // the sample-by-sample rule does (sounding: finite and non-zero, down to the smallest
    // subnormal; silent: zeros of either sign and non-finite values).
    const double values[] = {0.5,          -DBL_MAX, DBL_MAX,   4.9e-324, -0.0,
                             std::nan(""), INFINITY, -INFINITY, -1e-310};
    const RestGate::Taken forms[] = {{false, false}, {true, false}, {false, true}};
    constexpr int kFrames = 19;
    for (const RestGate::Taken taken : forms)
        for (const double value : values)
            for (int channel = 0; channel < 2; ++channel)
                for (int at = 0; at < kFrames; ++at)
                    for (int first : {0, 1}) {
                        std::vector<double> left(kFrames, 0.0), right(kFrames, -0.0);
                        (channel == 0 ? left : right)[at] = value;
                        const double* inputs[2] = {left.data(), right.data()};
                        RestGate gate;
                        const int quiet = gate.SilenceAtRest(inputs, first, kFrames, taken);
                        const int expected = ModelSilenceFrom(left, right, first, taken);
                        EXPECT_EQ(quiet, expected)
                            << "value " << value << " on input " << channel << " at " << at
                            << " from " << first << ", second missing " << taken.secondInputMissing
                            << ", averaged " << taken.averaged;
                        EXPECT_EQ(gate.AtRest(), first + expected == kFrames);
                    }
}

} // namespace

} // namespace tidewell
