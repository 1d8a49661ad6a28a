/*
 * Checks the two views that put a system visual effect view beneath their content, and how they
 * fall back to plain drawing before 10.10. The loaded helper imitates loading from an interface
 * file, and awakeFromNib then does the insertion. From 10.10 the background colour moves out of
 * the view: the plain variant drops it, the tinted one turns it into a translucent layer inside
 * the effect view. Tests that set no profile need the later behaviour from the base fixture.
 */
#include "../support/TestSupport.h"

#include <kit/NVGradientView.h>
#include <kit/NVTintedVisualEffectView.h>
#include <kit/NVVisualEffectView.h>
#include <platform/foundation/System.h>
#include <platform/graphics/RecordingContext.h>

using namespace ns;
using Kind = RecordingContext::Kind;

namespace {

class VisualEffectTest : public dw::test::HeadlessTest {
protected:
    // As an interface file leaves them: a background colour and two subviews, then awakeFromNib.
    template<class T>
    std::shared_ptr<T> loaded(bool withinWindow = false)
    {
        auto view = std::make_shared<T>(makeRect(0, 0, 300, 200));
        // The properties and subviews must be in place before awakeFromNib, which reads the
        // background and the window setting and inserts the effect view below the subviews already
        // there.
        view->setBackgroundColor(background);
        view->setWithinWindow(withinWindow);
        view->addSubview(first);
        view->addSubview(second);
        view->awakeFromNib();
        return view;
    }

    // The front of the list is the bottom of the stack, where the effect view is inserted. The
    // list must not be empty; a bottom view of another type gives null.
    static std::shared_ptr<VisualEffectView> effectOf(View& view) { return std::dynamic_pointer_cast<VisualEffectView>(view.subviews().front()); }

    static RecordingContext draw(View& view)
    {
        RecordingContext context;
        GraphicsContext::CurrentScope scope(context);
        view.drawRect(view.bounds());
        return context;
    }

    ColorRef background = Color::deviceRGB(0.2, 0.3, 0.4, 1.0);
    std::shared_ptr<View> first = std::make_shared<View>(makeRect(10, 10, 20, 20));
    std::shared_ptr<View> second = std::make_shared<View>(makeRect(40, 10, 20, 20));
};

TEST_F(VisualEffectTest, BeforeTenTenNeitherViewAddsAnythingAndBothDrawLikeNVView)
{
    System::setProfile(System::Profile::v10_9());
    auto plain = loaded<NVVisualEffectView>();
    EXPECT_EQ(plain->subviews(), (std::vector<std::shared_ptr<View>> { first, second }));
    EXPECT_EQ(plain->backgroundColor(), background);
    auto fills = draw(*plain).drawings();
    ASSERT_EQ(fills.size(), 1u);
    EXPECT_EQ(fills[0].state.fillColor->components(), background->components());

    // The fixture has one pair of subviews and a view has one superview at a time, so the pair is
    // taken out before loaded() adds it to the next view.
    first->removeFromSuperview();
    second->removeFromSuperview();
    auto tinted = loaded<NVTintedVisualEffectView>();
    EXPECT_EQ(tinted->subviews().size(), 2u);
    auto alternate = Color::deviceRGB(0.9, 0.1, 0.1, 1);
    tinted->setAlternateBackgroundColor(alternate);
    fills = draw(*tinted).drawings();
    ASSERT_EQ(fills.size(), 1u);
    EXPECT_EQ(fills[0].state.fillColor->components(), alternate->components());
}

TEST_F(VisualEffectTest, FromTenTenTheEffectViewGoesUnderEverySubviewAndTheBackgroundGoes)
{
    auto view = loaded<NVVisualEffectView>();
    ASSERT_EQ(view->subviews().size(), 3u);
    auto effect = effectOf(*view);
    ASSERT_TRUE(effect);
    EXPECT_EQ(view->subviews()[1], first);
    EXPECT_EQ(view->subviews()[2], second);
    // The colour must go, since an opaque fill would cover the effect; that is also why the last
    // check finds no drawing.
    EXPECT_EQ(view->backgroundColor(), nullptr);
    EXPECT_EQ(effect->material(), VisualEffectMaterial::Light);
    EXPECT_EQ(effect->blendingMode(), VisualEffectBlendingMode::BehindWindow);
    EXPECT_EQ(effect->state(), VisualEffectState::FollowsWindowActiveState);
    EXPECT_FALSE(view->wantsLayer());
    EXPECT_EQ(effect->frame(), view->bounds());
    // The effect view resizes with its parent, so it still fills the bounds without another
    // awakening.
    view->setFrameSize({ 500, 250 });
    EXPECT_EQ(effect->frame(), makeRect(0, 0, 500, 250));
    EXPECT_TRUE(draw(*view).drawings().empty());
}

TEST_F(VisualEffectTest, WithinTheWindowMakesTheViewLayerBackedAndWinsOverTheSubclass)
{
    auto plain = loaded<NVVisualEffectView>(true);
    EXPECT_TRUE(plain->wantsLayer());
    EXPECT_EQ(effectOf(*plain)->blendingMode(), VisualEffectBlendingMode::WithinWindow);

    first->removeFromSuperview();
    second->removeFromSuperview();
    auto tinted = loaded<NVTintedVisualEffectView>(true);
    auto effect = effectOf(*tinted);
    EXPECT_TRUE(tinted->wantsLayer());
    // The tinted class keeps its dark material and active state here; the window setting overrides
    // nothing but the blending mode.
    EXPECT_EQ(effect->blendingMode(), VisualEffectBlendingMode::WithinWindow);
    EXPECT_EQ(effect->material(), VisualEffectMaterial::Dark);
    EXPECT_EQ(effect->state(), VisualEffectState::Active);
}

TEST_F(VisualEffectTest, TheTintIsTheBackgroundColourAtSinglePrecisionPointThree)
{
    auto view = loaded<NVTintedVisualEffectView>();
    auto effect = effectOf(*view);
    EXPECT_EQ(effect->material(), VisualEffectMaterial::Dark);
    EXPECT_EQ(effect->blendingMode(), VisualEffectBlendingMode::BehindWindow);
    ASSERT_EQ(effect->subviews().size(), 1u);
    auto tint = std::dynamic_pointer_cast<NVGradientView>(effect->subviews()[0]);
    ASSERT_TRUE(tint);
    EXPECT_EQ(tint->autoresizingMask(), unsigned(ViewWidthSizable | ViewHeightSizable));
    EXPECT_EQ(tint->frame(), view->bounds());
    // Red, green and blue come from the background, while the alpha is 0.3 in single precision
    // widened to double. Start and end are equal, so the gradient is a flat tint.
    EXPECT_EQ(tint->startColor()->components(), (std::vector<double> { 0.2, 0.3, 0.4, 0.30000001192092896 }));
    EXPECT_EQ(tint->endColor()->components(), tint->startColor()->components());
}

TEST_F(VisualEffectTest, WithoutABackgroundTheTintViewDrawsNothing)
{
    // This has to come before loaded(), which copies the colour into the view. The tint view is
    // still created, but has no colour to draw.
    background = nullptr;
    auto view = loaded<NVTintedVisualEffectView>();
    auto tint = effectOf(*view)->subviews().at(0);
    EXPECT_TRUE(draw(*tint).drawings().empty());
}

TEST_F(VisualEffectTest, TheAlternateColourLastsOneDrawingAndAsksForNoOther)
{
    System::setProfile(System::Profile::v10_9());
    auto view = loaded<NVTintedVisualEffectView>();
    auto alternate = Color::deviceRGB(0, 1, 0, 1);
    view->setAlternateBackgroundColor(alternate);
    // Cleared after the alternate colour is set, so the final check covers the drawing alone:
    // using up the colour must not request another pass.
    view->setNeedsDisplay(false);
    auto fills = draw(*view).drawings();
    ASSERT_EQ(fills.size(), 1u);
    EXPECT_EQ(fills[0].state.fillColor->components(), alternate->components());
    // The alternate colour stood in for the fill only; the stored background is the same object as
    // before.
    EXPECT_EQ(view->backgroundColor(), background);
    EXPECT_FALSE(view->needsDisplay());
}

TEST_F(VisualEffectTest, ASecondInsertionAddsASecondEffectViewBelowTheFirst)
{
    auto view = loaded<NVVisualEffectView>();
    auto firstEffect = view->subviews().front();
    // The call does not look for an existing effect view. It inserts at the bottom again, so three
    // subviews become four and the first effect view moves to index 1.
    view->addVisualEffectViewIfNeeded();
    ASSERT_EQ(view->subviews().size(), 4u);
    EXPECT_TRUE(effectOf(*view));
    EXPECT_NE(view->subviews()[0], firstEffect);
    EXPECT_EQ(view->subviews()[1], firstEffect);
}

}
