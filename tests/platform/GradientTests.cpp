/*
 * Checks when a gradient can be built, where its colours fall, and which line it runs along inside
 * a rectangle for a given angle.
 */
#include <platform/graphics/Gradient.h>

#include <gtest/gtest.h>

#include <cmath>

using namespace ns;

namespace {

TEST(Gradient, NeedsTwoColoursAndSpreadsThemEvenly)
{
    auto red = Color::deviceRGB(1, 0, 0, 1);
    EXPECT_FALSE(Gradient::withColors({}));
    EXPECT_FALSE(Gradient::withColors({ red }));
    // A null among the colours refuses the gradient even though the count is two.
    EXPECT_FALSE(Gradient::withColors({ red, nullptr }));
    auto three = Gradient::withColors({ red, red, red });
    ASSERT_TRUE(three);
    EXPECT_EQ(three->locations(), (std::vector<double> { 0, 0.5, 1 }));
    EXPECT_EQ(three->colors()[1], red);
}

TEST(Gradient, EndPointsSpanTheRectangleAlongTheAngle)
{
    auto r = makeRect(10, 20, 200, 22);
    struct Case {
        double angle;
        Point start;
        Point end;
    };
    // The centre is (10 + 200 / 2, 20 + 22 / 2) = (110, 31). Level angles run between the middles
    // of the left and right sides, upright ones between y 20 and y 42, and 270 must give the same
    // line as -90.
    Case cases[] = {
        { 0, { 10, 31 }, { 210, 31 } },
        { -90, { 110, 42 }, { 110, 20 } },
        { 90, { 110, 20 }, { 110, 42 } },
        { 180, { 210, 31 }, { 10, 31 } },
        { 270, { 110, 42 }, { 110, 20 } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.angle);
        auto [start, end] = Gradient::endPointsIn(r, c.angle);
        EXPECT_EQ(start, c.start);
        EXPECT_EQ(end, c.end);
    }
    // At 45° in a square the ends are its opposite corners.
    auto [start, end] = Gradient::endPointsIn(makeRect(0, 0, 10, 10), 45);
    EXPECT_NEAR(start.x, 0, 1e-9);
    EXPECT_NEAR(start.y, 0, 1e-9);
    EXPECT_NEAR(end.x, 10, 1e-9);
    EXPECT_NEAR(end.y, 10, 1e-9);
}

}
