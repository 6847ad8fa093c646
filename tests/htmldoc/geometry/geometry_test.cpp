// Inclusive rectangles, half-to-even scaling and the rectangle set comparison.
#include "htmldoc/zpGeometry.h"

#include "tests/htmldoc/PrintQString.h"

#include <gtest/gtest.h>

// The right and bottom edges belong to the rectangle, so sharing a single corner point is enough,
// while edges at 10 and 11 do not meet.
TEST(Geometry, Intersections)
{
    const struct {
        TRect a, b;
        bool intersect;
    } cases[] = {
        {{0, 0, 10, 10}, {10, 10, 20, 20}, true}, // shared corner
        {{0, 0, 10, 10}, {11, 0, 20, 10}, false},
        {{0, 0, 10, 10}, {0, 11, 10, 20}, false},
        {{5, 5, 6, 6}, {0, 0, 10, 10}, true},
        {{-5, -5, -1, -1}, {0, 0, 1, 1}, false},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(RectanglesIntersect(c.a, c.b), c.intersect);
        // The answer must not depend on the order of the two rectangles.
        EXPECT_EQ(RectanglesIntersect(c.b, c.a), c.intersect);
    }
    EXPECT_TRUE(RangesOverlap(0, 5, 5, 9));
    EXPECT_FALSE(RangesOverlap(0, 4, 5, 9));
    EXPECT_FALSE(RangesOverlap(6, 9, 0, 5));
}

TEST(Geometry, PointsSizesUnions)
{
    TRect r;
    SetRectCoords(5, 0, 5, 0, r);
    // Equal edges still cover one pixel: 5 - 5 + 1 = 1.
    EXPECT_EQ(RectWidthInclusive(r), 1);
    EXPECT_EQ(RectHeightInclusive(r), 1);
    TPoint p;
    SetPointCoords(5, 0, p);
    EXPECT_TRUE(PointInRectInclusive(p, r));
    SetPointCoords(6, 0, p);
    EXPECT_FALSE(PointInRectInclusive(p, r));
    TRect u;
    // The union takes the smaller left and top and the larger right and bottom.
    UnionRectangles({0, 5, 3, 9}, {-2, 7, 1, 12}, u);
    EXPECT_EQ(u, (TRect{-2, 5, 3, 12}));
}

TEST(Geometry, ScalingRoundsHalfToEven)
{
    // The value is multiplied by the third argument and divided by the second: 150 x 100 / 200.
    // The inverse form swaps these two.
    EXPECT_EQ(ScaleByRatio(150, 200, 100), 75);
    EXPECT_EQ(ScaleByRatio(5, 2, 1), 2);   // 2.5
    EXPECT_EQ(ScaleByRatio(7, 2, 1), 4);   // 3.5
    EXPECT_EQ(ScaleByRatio(3, 2, 1), 2);   // 1.5
    EXPECT_EQ(ScaleByInverseRatio(5, 1, 2), 2);
    EXPECT_EQ(ScaleByInverseRatio(100, 300, 200), 150);
}

TEST(Geometry, RectangleSetComparison)
{
    // Added rectangles wait until they are matched, in whatever order. The sets are equal when
    // none is left waiting and no match has failed.
    TzpRectangleSetComparison cmp;
    EXPECT_TRUE(cmp.SetsAreEqual());
    cmp.AddRectangle({{0, 0, 9, 9}, 1});
    cmp.AddRectangle({{0, 10, 9, 19}, 2});
    EXPECT_FALSE(cmp.SetsAreEqual());
    EXPECT_TRUE(cmp.MatchRectangle({{0, 10, 9, 19}, 99})); // the extra value is not compared
    EXPECT_TRUE(cmp.MatchRectangle({{0, 0, 9, 9}, 0}));
    EXPECT_TRUE(cmp.SetsAreEqual());

    // This failed match counts for good, although the next pair fits.
    EXPECT_FALSE(cmp.MatchRectangle({{1, 1, 2, 2}, 0}));
    cmp.AddRectangle({{3, 3, 4, 4}, 0});
    EXPECT_TRUE(cmp.MatchRectangle({{3, 3, 4, 4}, 0}));
    EXPECT_FALSE(cmp.SetsAreEqual()); // the mismatch mark stays
}
