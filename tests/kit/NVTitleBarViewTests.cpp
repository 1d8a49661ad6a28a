/*
 * Checks how NVTitleBarView draws its bar, by recording the drawing calls and comparing shapes,
 * gradient and colours. The system profile decides the outline: a rounded top right corner under
 * 10.9, a plain rectangle otherwise. Tests that set no profile need the base fixture to supply one
 * with the later look. Gradient and shadow colour come from awakeFromNib, which the fixture
 * therefore calls before any drawing.
 */
#include "../support/TestSupport.h"

#include <kit/NVTitleBarView.h>
#include <platform/foundation/System.h>
#include <platform/graphics/RecordingContext.h>

using namespace ns;
using Kind = RecordingContext::Kind;
using Element = BezierPath::Element;
using EK = BezierPath::ElementKind;

namespace {

class NVTitleBarViewTest : public dw::test::HeadlessTest {
protected:
    NVTitleBarViewTest() { view->awakeFromNib(); }

    std::vector<RecordingContext::Operation> drawings()
    {
        RecordingContext context;
        GraphicsContext::CurrentScope scope(context);
        // The rectangle passed in covers only x 50 to 60, yet the tests expect shapes 200 wide:
        // drawing follows the bounds, not the area asked for.
        view->drawRect(makeRect(50, 0, 10, 10));
        return context.drawings();
    }

    std::shared_ptr<NVTitleBarView> view = std::make_shared<NVTitleBarView>(makeRect(0, 100, 200, 22));
};

TEST_F(NVTitleBarViewTest, BeforeTenTenTheShapeRoundsTheTopRightCorner)
{
    System::setProfile(System::Profile::v10_9());
    auto drawn = drawings();
    ASSERT_EQ(drawn.size(), 2u);
    EXPECT_EQ(drawn[0].kind, Kind::GradientInPath);
    EXPECT_EQ(drawn[0].angle, -90);
    // The corner radius is 10: the top edge stops at 200 - 10 = 190 and the curve ends at 22 - 10
    // = 12, with both control points on the corner itself.
    EXPECT_EQ(drawn[0].path.elements(), (std::vector<Element> {
                                            { EK::MoveTo, { { 0, 22 } } },
                                            { EK::LineTo, { { 190, 22 } } },
                                            { EK::CurveTo, { { 200, 12 }, { 200, 22 }, { 200, 22 } } },
                                            { EK::LineTo, { { 200, 0 } } },
                                            { EK::LineTo, { { 0, 0 } } },
                                            { EK::LineTo, { { 0, 22 } } },
                                        }));
    EXPECT_EQ(drawn[1].kind, Kind::FillRect);
    EXPECT_EQ(drawn[1].rect, makeRect(0, 0, 200, 1));
    EXPECT_EQ(drawn[1].state.fillColor, view->shadowColor());
}

TEST_F(NVTitleBarViewTest, FromTenTenTheShapeIsTheWholeRectangle)
{
    auto drawn = drawings();
    ASSERT_EQ(drawn.size(), 2u);
    EXPECT_EQ(drawn[0].path, BezierPath::rect(makeRect(0, 0, 200, 22)));
    EXPECT_EQ(drawn[0].gradient, view->gradient());
    EXPECT_EQ(drawn[1].rect, makeRect(0, 0, 200, 1));
}

TEST_F(NVTitleBarViewTest, AwakeFromNibReplacesWhatTheFileGave)
{
    auto fresh = std::make_shared<NVTitleBarView>(makeRect(0, 0, 10, 10));
    EXPECT_TRUE(fresh->setInterfaceProperty("shadowColor", "1 0 0 1"));
    fresh->setGradient(Gradient::withColors({ Color::calibratedWhite(0, 1), Color::calibratedWhite(0, 1) }));
    fresh->awakeFromNib();
    ASSERT_TRUE(fresh->gradient());
    ASSERT_EQ(fresh->gradient()->colors().size(), 2u);
    EXPECT_EQ(fresh->gradient()->colors()[0]->components(), (std::vector<double> { 1, 1, 1, 1 }));
    EXPECT_EQ(fresh->gradient()->colors()[1]->components(), (std::vector<double> { 0.8018, 0.7873, 0.8021, 1 }));
    EXPECT_EQ(fresh->shadowColor()->colorSpace(), Color::Space::DeviceRGB);
    // The alpha is 0.8 rounded to single precision and widened to double, so comparing with a
    // plain 0.8 would fail.
    EXPECT_EQ(fresh->shadowColor()->components(), (std::vector<double> { 0.549, 0.549, 0.549, 0.800000011920929 }));
}

TEST_F(NVTitleBarViewTest, PathAndFlipFollowTheBoundsOrigin)
{
    auto shape = view->path();
    EXPECT_EQ(view->centreOfBounds(), (Point { 100, 11 }));
    // The flip mirrors around the given point's y, so y becomes 2 * 5 - y. The path starts with
    // its round corner at the bottom: y = 22 goes to -12 and y = 10 to 0. Mirrored around the
    // centre, 11, the same points give the 0 and 12 seen in the drawn shape.
    view->verticallyFlippedPath(shape, { 0, 5 });
    // (x, y) goes to (x, 10 - y).
    EXPECT_EQ(shape.elements()[3].points[0], (Point { 200, -12 }));
    EXPECT_EQ(shape.elements()[2].points[0], (Point { 200, 0 }));
}

}
