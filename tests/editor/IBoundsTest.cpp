/*
 * Pins down the rectangle rules that drawing code can depend on: which touching rectangles
 * intersect, what counts as empty, and how unions and intersections are formed.
 */
#include "editor/IGraphicsTypes.h"

#include <gtest/gtest.h>

namespace tidewell {

namespace {

struct IntersectCase {
    IBounds a, b;
    bool expected;
    const char* why;
};

// The two arguments are not interchangeable. Rectangles that share an edge intersect when a ends
// where b starts, but not when a starts where b ends.
TEST(IBoundsTest, IntersectsIsLopsidedAtTheEdges) {
    const IBounds box(10, 10, 20, 20);
    const IntersectCase cases[] = {
        {box, box, true, "same rectangle"},
        {IBounds(20, 10, 30, 20), box, false, "a starts at b's right edge"},
        {IBounds(0, 10, 10, 20), box, true, "a ends at b's left edge"},
        {IBounds(10, 20, 20, 30), box, false, "a starts at b's bottom edge"},
        {IBounds(10, 0, 20, 10), box, true, "a ends at b's top edge"},
        {IBounds(0, 0, 9, 9), box, false, "a lies left of and above b"},
        {IBounds(), box, false, "empty a"},
        {box, IBounds(), false, "empty b"},
        {IBounds(15, 15, 15, 15), box, true, "a point inside b is not empty"},
    };
    for (const IntersectCase& c : cases) {
        EXPECT_EQ(IBounds::Intersects(c.a, c.b), c.expected) << c.why;
    }
}

TEST(IBoundsTest, OnlyTheAllZeroRectangleIsEmpty) {
    EXPECT_TRUE(IBounds().IsEmpty());
    EXPECT_FALSE(IBounds(5, 5, 5, 5).IsEmpty());
    EXPECT_FALSE(IBounds(0, 0, 0, 1).IsEmpty());
}

// If empty rectangles counted, their zeros would pull the union to the origin. The last step takes
// the smallest left and top, 20 and 20, and the largest right and bottom, 164 and 94.
TEST(IBoundsTest, UnionStartsFromEmptyAndIgnoresEmptyRectangles) {
    IBounds acc;
    acc.Accumulate(IBounds());
    EXPECT_TRUE(acc.IsEmpty());
    acc.Accumulate(IBounds(100, 20, 164, 84));
    EXPECT_EQ(acc, IBounds(100, 20, 164, 84));
    acc.Accumulate(IBounds());
    EXPECT_EQ(acc, IBounds(100, 20, 164, 84));
    acc.Accumulate(IBounds(20, 30, 84, 94));
    EXPECT_EQ(acc, IBounds(20, 20, 164, 94));
}

TEST(IBoundsTest, IntersectionTakesInnerEdges) {
    EXPECT_EQ(IBounds::Intersection(IBounds(0, 0, 927, 475), IBounds(10, 5, 665, 140)),
              IBounds(10, 5, 665, 140));
}

} // namespace

} // namespace tidewell
