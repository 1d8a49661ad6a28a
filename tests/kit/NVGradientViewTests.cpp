/*
 * Checks what a gradient view draws, when it configures itself and which property texts it
 * accepts. Drawing goes into a recording context, so the tests compare the recorded operation,
 * with its rectangle, angle and colours, and need no pixels. A subclass that counts configure
 * calls covers creation in code and waking from a file.
 */
#include "../support/TestSupport.h"

#include <kit/NVGradientView.h>
#include <platform/graphics/RecordingContext.h>

using namespace ns;
using Kind = RecordingContext::Kind;

namespace {

class CountingGradientView final : public NVGradientView {
public:
    using NVGradientView::NVGradientView;
    void configure() override { ++configured; }
    int configured = 0;
};

std::vector<RecordingContext::Operation> drawingsOf(View& view)
{
    RecordingContext context;
    // The view draws into the current context, so the scope must be open while drawRect runs; it
    // ends when the function returns.
    GraphicsContext::CurrentScope scope(context);
    view.drawRect(view.bounds());
    return context.drawings();
}

TEST(NVGradientView, DrawsStartToEndAcrossOrDownTheBounds)
{
    auto start = Color::deviceRGB(1, 0, 0, 1), end = Color::deviceRGB(0, 0, 1, 1);
    // The frame's origin is not zero, which shows that drawing uses the bounds: the recorded
    // rectangle starts at 0, 0.
    auto view = NVGradientView::withFrame(makeRect(5, 5, 80, 30), start, end);
    for (bool vertical : { false, true }) {
        SCOPED_TRACE(vertical);
        view->setIsVertical(vertical);
        auto drawn = drawingsOf(*view);
        ASSERT_EQ(drawn.size(), 1u);
        EXPECT_EQ(drawn[0].kind, Kind::GradientInRect);
        EXPECT_EQ(drawn[0].rect, makeRect(0, 0, 80, 30));
        EXPECT_EQ(drawn[0].angle, vertical ? -90 : 0);
        EXPECT_EQ(drawn[0].gradient->colors(), (std::vector<ColorRef> { start, end }));
    }
}

TEST(NVGradientView, WithOneColourMissingItDrawsNothing)
{
    auto color = Color::calibratedWhite(0.5, 1);
    EXPECT_TRUE(drawingsOf(*NVGradientView::withFrame(makeRect(0, 0, 10, 10), color, nullptr)).empty());
    EXPECT_TRUE(drawingsOf(*NVGradientView::withFrame(makeRect(0, 0, 10, 10), nullptr, color)).empty());
}

TEST(NVGradientView, ConfigureRunsOnceOnEitherCreationPath)
{
    auto color = Color::calibratedWhite(0.5, 1);
    auto inCode = NVGradientView::withFrame<CountingGradientView>(makeRect(0, 0, 10, 10), color, color);
    EXPECT_EQ(inCode->configured, 1);
    EXPECT_EQ(inCode->startColor(), color);

    auto fromFile = std::make_shared<CountingGradientView>();
    EXPECT_EQ(fromFile->configured, 0);
    // Called by hand in place of the loader. Construction alone must leave the count at 0, or a
    // view from a file would be configured twice.
    fromFile->awakeFromNib();
    EXPECT_EQ(fromFile->configured, 1);
}

TEST(NVGradientView, TakesItsPropertiesFromInterfaceText)
{
    NVGradientView view;
    EXPECT_TRUE(view.setInterfaceProperty("startColor", "1 0 0 1"));
    EXPECT_TRUE(view.setInterfaceProperty("isVertical", "YES"));
    // A colour is written as components, so a name is refused and endColor stays null.
    EXPECT_FALSE(view.setInterfaceProperty("endColor", "blue"));
    EXPECT_TRUE(view.isVertical());
    EXPECT_EQ(view.startColor()->components(), (std::vector<double> { 1, 0, 0, 1 }));
    EXPECT_FALSE(view.endColor());
}

}
