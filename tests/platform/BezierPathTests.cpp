/*
 * Checks the geometry of paths and the order in which transform steps combine. Paths are built
 * from shapes or point by point, then compared through their bounds, their elements or as a whole.
 * Bounds are compared with a small tolerance, points and whole paths exactly.
 */
#include <platform/graphics/BezierPath.h>

#include <gtest/gtest.h>

using namespace ns;

namespace {

// The tolerance absorbs rounding in the curve calculations.
void expectRectNear(Rect actual, Rect expected)
{
    EXPECT_NEAR(actual.minX(), expected.minX(), 1e-9);
    EXPECT_NEAR(actual.minY(), expected.minY(), 1e-9);
    EXPECT_NEAR(actual.width(), expected.width(), 1e-9);
    EXPECT_NEAR(actual.height(), expected.height(), 1e-9);
}

TEST(BezierPath, BoundsFollowTheDrawnShapeNotTheControlPoints)
{
    struct Case {
        const char* name;
        BezierPath path;
        Rect bounds;
    };
    BezierPath bulge;
    bulge.moveTo({ 0, 0 });
    // Control points at y 10 pull the curve up to 7.5 only.
    bulge.curveTo({ 10, 0 }, { 0, 10 }, { 10, 10 });
    BezierPath corner;
    corner.moveTo({ 0, 0 });
    // The end point comes first, then the two control points. Both controls sit on a corner of the
    // box spanned by the ends, and the curve bends towards it without leaving the box.
    corner.curveTo({ 10, 10 }, { 10, 0 }, { 10, 0 });
    Case cases[] = {
        { "rect", BezierPath::rect(makeRect(2, 3, 40, 20)), makeRect(2, 3, 40, 20) },
        { "rounded", BezierPath::roundedRect(makeRect(2, 3, 40, 20), 6, 6), makeRect(2, 3, 40, 20) },
        { "oval", BezierPath::oval(makeRect(-5, -5, 10, 20)), makeRect(-5, -5, 10, 20) },
        { "bulge", bulge, makeRect(0, 0, 10, 7.5) },
        { "corner", corner, makeRect(0, 0, 10, 10) },
        { "empty", BezierPath(), zeroRect() },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        expectRectNear(c.path.bounds(), c.bounds);
    }
}

TEST(BezierPath, RoundedRectClampsItsRadiiAndZeroIsAPlainRect)
{
    auto r = makeRect(0, 0, 20, 10);
    EXPECT_EQ(BezierPath::roundedRect(r, 0, 0), BezierPath::rect(r));
    // A radius larger than half the height makes the short sides semicircles, not loops.
    auto pill = BezierPath::roundedRect(r, 50, 50);
    // Each radius is limited to half of its own side: 50 and 50 become 10 and 5 for a rectangle of
    // 20 × 10.
    EXPECT_EQ(pill, BezierPath::roundedRect(r, 10, 5));
    expectRectNear(pill.bounds(), r);
    // The path starts on the bottom edge one horizontal radius in, at x 10, where the edge has
    // shrunk to nothing.
    EXPECT_EQ(pill.elements().front().points[0], (Point { 10, 0 }));
}

TEST(BezierPath, TransformMovesEveryPointIncludingControlPoints)
{
    BezierPath path;
    path.moveTo({ 1, 2 });
    path.curveTo({ 5, 6 }, { 2, 3 }, { 4, 5 });
    path.closePath();
    path.setLineWidth(3);
    // Flips about y = 11, so y becomes 22 - y: 2 turns into 20 and 6 into 16. The x values stay.
    path.transform(AffineTransform::identity().translatedBy(0, 11).scaledBy(1, -1).translatedBy(0, -11));
    ASSERT_EQ(path.elements().size(), 3u);
    EXPECT_EQ(path.elements()[0].points, (std::vector<Point> { { 1, 20 } }));
    EXPECT_EQ(path.elements()[1].points, (std::vector<Point> { { 5, 16 }, { 2, 19 }, { 4, 17 } }));
    // Closing adds an element without points, which the transform must leave so. The line width is
    // not scaled either.
    EXPECT_TRUE(path.elements()[2].points.empty());
    EXPECT_EQ(path.lineWidth(), 3);
}

TEST(AffineTransform, StepsAddedLaterApplyFirst)
{
    // Scale, then translate: the translation is scaled too.
    auto t = AffineTransform::identity().scaledBy(2, 3).translatedBy(1, 1);
    // The point is first moved to (1, 1) and then scaled to (2, 3).
    EXPECT_EQ(t.apply({ 0, 0 }), (Point { 2, 3 }));
    // The prepended scale acts first: (1, 1) becomes (2, 2), then moves by 5 to (7, 2).
    EXPECT_EQ(AffineTransform::translation(5, 0).prepending(AffineTransform::scale(2, 2)).apply({ 1, 1 }), (Point { 7, 2 }));
}

}
