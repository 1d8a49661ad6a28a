/*
 * Checks NVView's drawing, its redraw requests and its place in the responder chain. Drawing tests
 * set properties, draw into a recording context and compare the recorded operations, whose order
 * is fill, border, image. Responder tests depend on the system profile: before 10.10 the view
 * links its controller into the chain itself, later it just stores it. Tests that set no profile
 * need the later behaviour from the base fixture.
 */
#include "../support/TestSupport.h"

#include <kit/NVView.h>
#include <platform/foundation/System.h>
#include <platform/graphics/RecordingContext.h>

using namespace ns;
using Kind = RecordingContext::Kind;

namespace {

class NVViewTest : public dw::test::HeadlessTest {
protected:
    // Draws the view into a fresh recording.
    RecordingContext draw(NVView& view)
    {
        RecordingContext context;
        // drawRect draws into whichever context is current. The scope is declared after the
        // context, so it ends first and never leaves a dead context current.
        GraphicsContext::CurrentScope scope(context);
        view.drawRect(view.bounds());
        return context;
    }

    std::shared_ptr<NVView> view = std::make_shared<NVView>(makeRect(0, 0, 120, 40));
    ImageRef image = std::make_shared<const Image>("/nowhere/badge.png", Size { 16, 16 });
};

TEST_F(NVViewTest, RedrawRequestsFollowIdentityForColoursAndAlwaysForImages)
{
    auto color = Color::deviceRGB(0.2, 0.4, 0.6, 1);
    struct Case {
        const char* name;
        std::function<void()> change;
        bool redraws;
    };
    // The order matters, since the cases share one view: the second needs the colour object set by
    // the first. The third has equal components but is another object and still redraws, so the
    // setter compares pointers and not values.
    Case cases[] = {
        { "a new colour", [&] { view->setBackgroundColor(color); }, true },
        { "the same colour object", [&] { view->setBackgroundColor(color); }, false },
        { "an equal colour, another object", [&] { view->setBackgroundColor(Color::deviceRGB(0.2, 0.4, 0.6, 1)); }, true },
        { "an image", [&] { view->setBackgroundImage(image); }, true },
        { "the same image again", [&] { view->setBackgroundImage(image); }, true },
        { "a shadow", [&] { view->setShadow(Shadow { { 0, -1 }, 2, nullptr }); }, true },
        { "border, width and radius", [&] { view->setBorderColor(color); view->setBorderWidth(2); view->setCornerRadius(4); }, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the request left by the previous case, which would otherwise hide a setter that
        // asks for nothing.
        view->setNeedsDisplay(false);
        c.change();
        EXPECT_EQ(view->needsDisplay(), c.redraws);
    }
}

TEST_F(NVViewTest, FillUsesTheViewsAlphaBorderKeepsItsOwnImageDrawsAtTheViewsAlpha)
{
    view->setAlphaValue(0.5);
    view->setBackgroundColor(Color::deviceRGB(1, 0, 0, 0.5));
    auto border = Color::deviceRGB(0, 0, 1, 0.7);
    view->setBorderColor(border);
    view->setBorderWidth(3);
    view->setCornerRadius(6);
    view->setBackgroundImage(image);

    auto drawn = draw(*view).drawings();
    ASSERT_EQ(drawn.size(), 3u);
    auto outline = BezierPath::roundedRect(view->bounds(), 6, 6);
    EXPECT_EQ(drawn[0].kind, Kind::FillPath);
    EXPECT_EQ(drawn[0].path, outline);
    // The colour's alpha is multiplied by the view's: 0.5 * 0.5 = 0.25. The border below keeps its
    // 0.7, being the very same colour object.
    EXPECT_EQ(drawn[0].state.fillColor->components(), (std::vector<double> { 1, 0, 0, 0.25 }));
    EXPECT_EQ(drawn[1].kind, Kind::StrokePath);
    EXPECT_EQ(drawn[1].path.lineWidth(), 3);
    // Just the elements are compared, because the stroked path carries a line width of 3 that the
    // outline built here lacks.
    EXPECT_EQ(drawn[1].path.elements(), outline.elements());
    EXPECT_EQ(drawn[1].state.strokeColor, border);
    EXPECT_EQ(drawn[2].kind, Kind::Image);
    EXPECT_EQ(drawn[2].image, image);
    EXPECT_EQ(drawn[2].rect, view->bounds());
    // A zero source rectangle stands for the whole image, so the 16 by 16 badge is stretched over
    // the 120 by 40 bounds.
    EXPECT_EQ(drawn[2].sourceRect, zeroRect());
    EXPECT_EQ(drawn[2].operation, CompositingOperation::SourceOver);
    EXPECT_EQ(drawn[2].fraction, 0.5);
}

TEST_F(NVViewTest, ABorderNeedsBothAColourAndAWidth)
{
    struct Case {
        ColorRef color;
        double width;
        bool strokes;
    };
    // The width test is for nonzero, not for positive: -1 still strokes. A null colour takes away
    // the one set by the case before.
    Case cases[] = {
        { Color::calibratedWhite(0, 1), 0, false },
        { nullptr, 2, false },
        { Color::calibratedWhite(0, 1), -1, true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.width);
        view->setBorderColor(c.color);
        view->setBorderWidth(c.width);
        auto kinds = draw(*view).kinds();
        EXPECT_EQ(std::count(kinds.begin(), kinds.end(), Kind::StrokePath), c.strokes ? 1 : 0);
    }
}

TEST_F(NVViewTest, TheShadowFallsUnderFillAndBorderButNotTheImage)
{
    Shadow shadow { { 2, -2 }, 3, Color::calibratedWhite(0, 0.5) };
    view->setShadow(shadow);
    view->setBackgroundImage(image);
    auto alone = draw(*view);
    // With nothing to fill or stroke, the save and restore around the shadow still happen. The
    // image comes after the restore, so it carries no shadow.
    EXPECT_EQ(alone.kinds(), (std::vector<Kind> { Kind::Save, Kind::Restore, Kind::Image }));
    EXPECT_FALSE(alone.drawings()[0].state.shadow);

    view->setBackgroundColor(Color::calibratedWhite(1, 1));
    auto filled = draw(*view);
    // The outer pair confines the shadow and the inner pair belongs to the fill.
    EXPECT_EQ(filled.kinds(), (std::vector<Kind> { Kind::Save, Kind::Save, Kind::FillPath, Kind::Restore, Kind::Restore, Kind::Image }));
    EXPECT_EQ(filled.drawings()[0].state.shadow, shadow);
}

class NVViewResponderTest : public NVViewTest {
protected:
    std::shared_ptr<Responder> before = std::make_shared<Responder>();
    std::shared_ptr<ViewController> a = std::make_shared<ViewController>();
    std::shared_ptr<ViewController> b = std::make_shared<ViewController>();
    std::shared_ptr<Responder> elsewhere = std::make_shared<Responder>();
};

TEST_F(NVViewResponderTest, BeforeTenTenTheControllerIsSplicedInAndOutOfTheChain)
{
    System::setProfile(System::Profile::v10_9());
    view->setNextResponder(before);

    view->setViewController(a);
    EXPECT_EQ(view->nextResponder(), a);
    EXPECT_EQ(a->nextResponder(), before);

    // Replacing a controller hands its successor on: the chain goes from view, a, before to view,
    // b, before, and a is left with no next responder.
    view->setViewController(b);
    EXPECT_EQ(view->nextResponder(), b);
    EXPECT_EQ(b->nextResponder(), before);
    EXPECT_EQ(a->nextResponder(), nullptr);

    view->setViewController(nullptr);
    EXPECT_EQ(view->nextResponder(), before);
    EXPECT_EQ(b->nextResponder(), nullptr);
}

TEST_F(NVViewResponderTest, FromTenTenTheControllerIsOnlyStored)
{
    view->setNextResponder(before);
    view->setViewController(a);
    EXPECT_EQ(view->viewController(), a);
    EXPECT_EQ(view->nextResponder(), before);
    EXPECT_EQ(a->nextResponder(), nullptr);
}

TEST_F(NVViewResponderTest, WithAControllerSetNextResponderRepointsTheControllerOnEverySystem)
{
    for (auto profile : { System::Profile::v10_8(), System::Profile::v10_10() }) {
        SCOPED_TRACE(profile.name);
        System::setProfile(profile);
        auto v = std::make_shared<NVView>();
        v->setNextResponder(before);
        v->setViewController(a);
        // The value differs by system: the controller on 10.8, where it was spliced in, and the
        // earlier responder on 10.10. Either way the next call must leave it alone and change the
        // controller's link instead.
        auto viewNext = v->nextResponder();
        v->setNextResponder(elsewhere);
        EXPECT_EQ(a->nextResponder(), elsewhere);
        EXPECT_EQ(v->nextResponder(), viewNext);

        auto plain = std::make_shared<NVView>();
        plain->setNextResponder(elsewhere);
        EXPECT_EQ(plain->nextResponder(), elsewhere);
        // The controller is shared by both rounds, so its link is cleared to keep the first from
        // leaking into the second.
        a->setNextResponder(nullptr);
    }
}

TEST_F(NVViewResponderTest, TheControllerIsNotOwned)
{
    auto controller = std::make_shared<ViewController>();
    view->setViewController(controller);
    controller.reset();
    EXPECT_EQ(view->viewController(), nullptr);
    // Once the weakly held controller is gone, the call has nothing to redirect to and sets the
    // view's own next responder again.
    view->setNextResponder(before);
    EXPECT_EQ(view->nextResponder(), before);
}

}
