/*
 * Resizes a region of an image in two passes, first along rows and then along columns. TapsFor
 * lists, for each output position on an axis, which source pixels contribute and how much;
 * ResampleRegion applies one such table per axis. Between the passes pixels stay as alpha-weighted
 * doubles, and Straight turns them back into 8-bit channels only at the end, so rounding happens
 * once.
 */
#include "editor/IPixelResample.h"

#include <cmath>
#include <memory>
#include <vector>

namespace tidewell {

namespace {

// One output sample's taps along an axis: source positions (relative to the region) and their
// weights, which sum to 1.
struct Taps {
    // Holds one entry more than there are outputs: the taps of output i run from first[i] up to,
    // but not including, first[i + 1].
    std::vector<int> first; // index of each output's first tap in position/weight
    std::vector<int> position;
    std::vector<double> weight;
};

// The source interval [i / ratio, (i + 1) / ratio) of each output, weighted by overlap.
void AddBoxTaps(Taps& taps, int from, int to) {
    // Going from 5 to 2, span is 2.5: output 0 takes pixels 0, 1 and 2 with weights 0.4, 0.4 and
    // 0.2, and output 1 takes the other half of pixel 2.
    const double span = static_cast<double>(from) / to;
    for (int i = 0; i < to; ++i) {
        taps.first.push_back(static_cast<int>(taps.position.size()));
        const double begin = i * span;
        const double end = begin + span;
        // The test against from stops a rounding error in end from reaching a pixel beyond the
        // region.
        for (int j = static_cast<int>(std::floor(begin)); j < from && j < end; ++j) {
            const double lo = j > begin ? j : begin;
            const double hi = j + 1 < end ? j + 1 : end;
            if (hi > lo) {
                taps.position.push_back(j);
                taps.weight.push_back((hi - lo) / span);
            }
        }
    }
}

// The two source pixels around each output's centre, clamped at the region's edges.
void AddBilinearTaps(Taps& taps, int from, int to) {
    const double span = static_cast<double>(from) / to;
    for (int i = 0; i < to; ++i) {
        taps.first.push_back(static_cast<int>(taps.position.size()));
        // Pixel centres lie at half positions, hence the two 0.5 shifts. Going from 2 to 4, output
        // 1 has centre 0.25 and takes 0.75 of pixel 0 and 0.25 of pixel 1; output 0 has centre
        // -0.25, and both its taps clamp to pixel 0.
        const double centre = (i + 0.5) * span - 0.5;
        const double base = std::floor(centre);
        const double fraction = centre - base;
        int j0 = static_cast<int>(base);
        int j1 = j0 + 1;
        j0 = j0 < 0 ? 0 : (j0 >= from ? from - 1 : j0);
        j1 = j1 < 0 ? 0 : (j1 >= from ? from - 1 : j1);
        taps.position.push_back(j0);
        taps.weight.push_back(1.0 - fraction);
        taps.position.push_back(j1);
        taps.weight.push_back(fraction);
    }
}

Taps TapsFor(int from, int to) {
    Taps taps;
    // An unchanged size takes the bilinear path, where span 1 gives fraction 0 and each output
    // reads its own pixel with weight 1.
    if (to < from) {
        AddBoxTaps(taps, from, to);
    } else {
        AddBilinearTaps(taps, from, to);
    }
    // Closes the last output's range; without it the loops in ResampleRegion would read past the
    // end of first.
    taps.first.push_back(static_cast<int>(taps.position.size()));
    return taps;
}

// Alpha and alpha-weighted colour of one pixel.
struct Weighted {
    double a = 0.0, r = 0.0, g = 0.0, b = 0.0;

    void Add(const Weighted& p, double w) {
        a += p.a * w;
        r += p.r * w;
        g += p.g * w;
        b += p.b * w;
    }
};

Weighted WeightedOf(uint32_t p) {
    const double a = AlphaOf(p);
    return {a, RedOf(p) * a, GreenOf(p) * a, BlueOf(p) * a};
}

uint32_t ToChannel(double v) {
    const double rounded = std::floor(v + 0.5);
    return static_cast<uint32_t>(rounded < 0.0 ? 0.0 : (rounded > 255.0 ? 255.0 : rounded));
}

uint32_t Straight(const Weighted& p) {
    // Nothing visible contributed, and the division below needs an alpha above zero.
    if (p.a <= 0.0) {
        return 0;
    }
    // Dividing by the summed alpha undoes the weighting: opaque red averaged with a transparent
    // pixel has a 127.5 and r 32512.5, giving alpha 128 and red still 255.
    return PackARGB(ToChannel(p.a), ToChannel(p.r / p.a), ToChannel(p.g / p.a),
                    ToChannel(p.b / p.a));
}

} // namespace

IPixelImage* ResampleRegion(const IPixelImage& source, const IBounds& region, int width,
                            int height) {
    const int left = region.left < 0 ? 0 : region.left;
    const int top = region.top < 0 ? 0 : region.top;
    const int right = region.right > source.Width() ? source.Width() : region.right;
    const int bottom = region.bottom > source.Height() ? source.Height() : region.bottom;
    const int fromWidth = right - left;
    const int fromHeight = bottom - top;
    if (fromWidth <= 0 || fromHeight <= 0 || width <= 0 || height <= 0) {
        return nullptr;
    }
    // Held by a unique_ptr because the vectors below can throw, which would otherwise leak the
    // image.
    std::unique_ptr<IPixelImage> out(IPixelImage::Create(width, height));
    if (!out) {
        return nullptr;
    }
    const Taps across = TapsFor(fromWidth, width);
    const Taps down = TapsFor(fromHeight, height);

    // Rows first: every source row of the region resampled to the new width.
    std::vector<Weighted> rows(static_cast<size_t>(fromHeight) * width);
    for (int y = 0; y < fromHeight; ++y) {
        const uint32_t* in = source.Row(top + y) + left;
        Weighted* row = &rows[static_cast<size_t>(y) * width];
        for (int x = 0; x < width; ++x) {
            for (int t = across.first[x]; t < across.first[x + 1]; ++t) {
                row[x].Add(WeightedOf(in[across.position[t]]), across.weight[t]);
            }
        }
    }
    // Then columns.
    for (int y = 0; y < height; ++y) {
        uint32_t* row = out->Row(y);
        for (int x = 0; x < width; ++x) {
            Weighted sum;
            for (int t = down.first[y]; t < down.first[y + 1]; ++t) {
                sum.Add(rows[static_cast<size_t>(down.position[t]) * width + x], down.weight[t]);
            }
            row[x] = Straight(sum);
        }
    }
    return out.release();
}

} // namespace tidewell
