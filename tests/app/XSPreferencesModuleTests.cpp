/*
 * Drives the preferences page on a headless backend and checks that its controls, the stored
 * defaults and the shared NVDuskWarden agree. A test gives load() its screens, changes a control,
 * fires its action and reads the settings. Others go the opposite way, writing a setting and
 * refreshing the page with updateUI() or nv_viewWillAppear(). Screens are also attached and
 * detached on the backend while the page is up.
 */
#include "../support/TestSupport.h"

#include <app/XSColorRadioButton.h>
#include <app/XSPreferencesModule.h>

#include <core/ColorUtilities.h>
#include <core/NVDuskWarden.h>
#include <core/XSUserDefaults.h>
#include <kit/DDSwitchView.h>

#include <platform/ui/Backend.h>
#include <platform/foundation/RunLoop.h>
#include <platform/foundation/UserDefaults.h>
#include <platform/ui/Window.h>
#include <platform/ui/Application.h>
#include <platform/ui/Event.h>
#include <platform/ui/Box.h>
#include <platform/ui/ColorWell.h>
#include <platform/ui/Menu.h>
#include <platform/ui/MenuItem.h>
#include <platform/ui/PopUpButton.h>
#include <platform/ui/TextField.h>
#include <platform/ui/Slider.h>
#include <platform/ui/View.h>

namespace {

// The identifiers expected below combine the fixed 0x0600 with the product: product 0x20 is stored
// as 0x0620. Without a name the product names stay empty, and the menu shows a title such as
// "Screen 2".
ns::ScreenRecord screen(std::uint32_t number, std::int64_t product, std::string name = {})
{
    ns::DisplayInfo info { product, 0x0600, {} };
    if (!name.empty())
        info.productNames = { { "en_US", name } };
    return { ns::makeRect(1280.0 * number, 0, 1280, 800), number, info };
}

class XSPreferencesModuleTest : public dw::test::HeadlessTest {
protected:
    // The screens must be in place before the page builds its chooser from them. The discarded
    // view() call has the controls built before a test touches them.
    std::shared_ptr<XSPreferencesModule> load(std::vector<ns::ScreenRecord> screens)
    {
        ns::HeadlessBackend::active()->setScreens(std::move(screens));
        auto page = NVViewController::controller<XSPreferencesModule>();
        page->view();
        return page;
    }
    // Tests set the control's value first, then fire its action here. A failed ASSERT leaves this
    // helper alone; the calling test carries on.
    static void send(const std::shared_ptr<ns::Control>& control)
    {
        ASSERT_TRUE(control->sendAction(control->action(), control->target())) << control->action();
    }
    static std::vector<std::string> titles(const ns::Menu& menu)
    {
        std::vector<std::string> result;
        for (auto& item : menu.items())
            result.push_back(item->isSeparatorItem() ? "-" : item->title());
        return result;
    }
    // Returns -1 when no swatch is on. With two on, the test is marked failed and the later index
    // is returned, as ASSERT cannot leave a non-void function.
    static long selectedSwatch(const XSPreferencesModule& page)
    {
        long selected = -1;
        for (std::size_t i = 0; i < page.colorOptions().size(); ++i) {
            if (page.colorOptions()[i]->state() == 1) {
                EXPECT_EQ(selected, -1) << "two swatches on";
                selected = static_cast<long>(i);
            }
        }
        return selected;
    }
    std::shared_ptr<XSUserDefaults> settings = XSUserDefaults::standardUserDefaults();
};

TEST_F(XSPreferencesModuleTest, StoredColourOptionSelectsItsSwatchOrNone)
{
    // Options 0 to 6 are swatch indexes, 7 is what a custom colour stores, and 8 and -3 are out of
    // range. Going from 6 to 7 on the same page also shows the lit swatch being turned off.
    const std::pair<std::int64_t, long> cases[] = { { 0, 0 }, { 6, 6 }, { 7, -1 }, { 8, -1 }, { -3, -1 } };
    auto page = load({ screen(1, 1) });
    for (auto [stored, swatch] : cases) {
        settings->setColorOption(stored);
        page->updateUI();
        EXPECT_EQ(selectedSwatch(*page), swatch) << stored;
        for (std::size_t i = 0; i < 7; ++i) {
            EXPECT_EQ(page->colorOptions()[i]->tag(), static_cast<long>(i));
            EXPECT_TRUE(page->colorOptions()[i]->color()->isEqual(*nv_defaultColors()[i]));
        }
    }
}

// The slider ends well short of opaque: at its end the screen stays readable. A stored opacity
// beyond the end (an earlier version's 1.0, an edited file's 1.7) shows at the end and stays
// stored until the user moves the slider.
TEST_F(XSPreferencesModuleTest, TheOpacitySliderEndsShortOfOpaqueAndKeepsALargerStoredValueUntilMoved)
{
    for (double stored : { 1.0, 1.7 }) {
        SCOPED_TRACE(stored);
        // Put into the store under its key before the page loads, so that the first refresh
        // already meets a value above the slider's 0.8.
        settings->store().setObject("alphaValue", ns::Value(stored));
        auto page = load({ screen(1, 1) });
        auto slider = page->alphaSlider();
        EXPECT_DOUBLE_EQ(slider->maxValue(), 0.8);
        EXPECT_DOUBLE_EQ(slider->doubleValue(), 0.8);
        EXPECT_DOUBLE_EQ(slider->knobCentre().x, slider->bounds().width() - ns::Slider::KnobDiameter / 2) << "at the end";
        // Two ways to refresh: the page appearing and the enabled flag changing. Neither may copy
        // the slider's capped 0.8 over the stored 1.0 or 1.7.
        page->nv_viewWillAppear();
        settings->setIsEnabled(false);
        EXPECT_EQ(settings->store().objectForKey("alphaValue"), ns::Value(stored)) << "refreshes write nothing";

        // The user drags the knob back from the end.
        double x = slider->bounds().width() - ns::Slider::KnobDiameter / 2;
        // Mouse events carry window coordinates, which a null view stands for. The lambda is first
        // called once the page's view is in the window.
        auto point = [&](double at) { return slider->convertPointToView({ at, slider->bounds().height() / 2 }, nullptr); };
        auto window = ns::Window::make(ns::makeRect(0, 0, 600, 600), ns::WindowStyleMaskBorderless, ns::BackingStoreType::Buffered, false);
        window->setContentView(page->view());
        window->makeKeyAndOrderFront();
        auto app = ns::Application::sharedApplication();
        app->sendEvent(ns::Event::mouse(ns::EventType::LeftMouseDown, point(x), window));
        app->sendEvent(ns::Event::mouse(ns::EventType::LeftMouseDragged, point(x - 30), window));
        app->sendEvent(ns::Event::mouse(ns::EventType::LeftMouseUp, point(x - 30), window));
        EXPECT_LT(settings->alphaValue(), 0.8);
        EXPECT_DOUBLE_EQ(NVDuskWarden::sharedInstance()->alphaValue(), settings->alphaValue());
        // Back to true, so that setting false in the second pass is a change again and triggers
        // the refresh.
        settings->setIsEnabled(true);
    }
}

// Each section's controls sit side by side without overlapping, every label is wide enough for its
// text, and no section leaves an empty band above its first row or below its last.
TEST_F(XSPreferencesModuleTest, EachSectionLaysItsControlsOutWithoutOverlapsOrEmptyBands)
{
    // Two screens keep the screen section on the page; with a single one a refresh takes it out.
    auto page = load({ screen(1, 1), screen(2, 2) });
    int boxes = 0;
    for (auto& subview : page->view()->subviews()) {
        auto box = std::dynamic_pointer_cast<ns::Box>(subview);
        if (!box)
            continue;
        ++boxes;
        SCOPED_TRACE(box->title());
        auto& controls = box->subviews();
        ASSERT_FALSE(controls.empty());
        // Starting from the opposite extremes lets the first control set both bounds. Y grows
        // upwards, so the smallest minY belongs to the last row and the largest maxY to the first.
        double lowest = box->borderRect().height(), highest = 0;
        for (std::size_t i = 0; i < controls.size(); ++i) {
            auto frame = controls[i]->frame();
            lowest = std::min(lowest, frame.minY());
            highest = std::max(highest, frame.maxY());
            if (auto label = std::dynamic_pointer_cast<ns::TextField>(controls[i])) {
                EXPECT_LE(label->font().sizeOfText(label->stringValue()).width + 4, frame.width()) << label->stringValue();
            }
            for (std::size_t j = i + 1; j < controls.size(); ++j) {
                EXPECT_TRUE(ns::isEmptyRect(ns::intersectionRect(frame, controls[j]->frame())))
                    << controls[i]->description() << " overlaps " << controls[j]->description();
            }
        }
        EXPECT_LE(lowest, 16) << "room below the last row";
        EXPECT_LE(box->borderRect().height() - highest, 16) << "room above the first row";
    }
    // Without this count, a page with no boxes would skip every check above and pass.
    EXPECT_EQ(boxes, 4);
}

TEST_F(XSPreferencesModuleTest, TheTwoGuardedSwitchesWorkAgainAfterEightTenthsOfASecond)
{
    auto page = load({ screen(1, 1) });
    // On means enabled, in spite of the switch's name: turning it off clears the flag in the
    // settings and in the engine.
    ASSERT_TRUE(page->disabledSwitch()->isOn());
    page->disabledSwitch()->setOn(false);
    send(page->disabledSwitch());
    EXPECT_FALSE(settings->isEnabled());
    EXPECT_FALSE(NVDuskWarden::sharedInstance()->isEnabled());

    page->showDockIconSwitch()->setOn(!settings->showIconInDock());
    bool wanted = page->showDockIconSwitch()->isOn();
    send(page->showDockIconSwitch());
    EXPECT_EQ(settings->showIconInDock(), wanted);

    send(page->scheduleSwitch());
    for (auto& guarded : { page->disabledSwitch(), page->showDockIconSwitch() })
        EXPECT_FALSE(guarded->isEnabled());
    EXPECT_TRUE(page->scheduleSwitch()->isEnabled()) << "no guard on the other controls";

    // The two runs add up to 0.81 s and so bracket the 0.8 s guard: still disabled at 0.79,
    // enabled again just after.
    ns::RunLoop::main().runFor(0.79);
    EXPECT_FALSE(page->disabledSwitch()->isEnabled());
    ns::RunLoop::main().runFor(0.02);
    EXPECT_TRUE(page->disabledSwitch()->isEnabled());
    EXPECT_TRUE(page->showDockIconSwitch()->isEnabled());
}

TEST_F(XSPreferencesModuleTest, ASwatchAndTheColourWellChooseTheTint)
{
    auto page = load({ screen(1, 1) });
    auto green = page->colorOptions()[3];
    send(green);
    EXPECT_EQ(selectedSwatch(*page), 3);
    EXPECT_EQ(settings->colorOption(), 3);
    EXPECT_TRUE(settings->tintColor()->isEqual(*nv_defaultColors()[3]));
    EXPECT_TRUE(page->tintColorWell()->color()->isEqual(*nv_defaultColors()[3]));
    EXPECT_TRUE(NVDuskWarden::sharedInstance()->tintColor()->isEqual(*nv_defaultColors()[3]));

    auto custom = ns::Color::deviceRGB(0.2, 0.4, 0.6, 1);
    page->tintColorWell()->setColor(custom);
    send(page->tintColorWell());
    EXPECT_EQ(selectedSwatch(*page), -1);
    // One past the last swatch index, 6: a colour from the well belongs to no swatch, and the
    // later refresh must not light one.
    EXPECT_EQ(settings->colorOption(), 7);
    EXPECT_TRUE(settings->tintColor()->isEqual(*custom));
    EXPECT_TRUE(NVDuskWarden::sharedInstance()->tintColor()->isEqual(*custom));
    page->nv_viewWillAppear();
    EXPECT_EQ(selectedSwatch(*page), -1);
}

TEST_F(XSPreferencesModuleTest, TheScreenChooserListsEveryScreenAndStoresTheChoice)
{
    auto page = load({ screen(1, 0x10, "Studio"), screen(2, 0x20) });
    EXPECT_EQ(titles(*page->screenMenu()), (std::vector<std::string> { "All Screens", "-", "Studio", "Screen 2" }));
    EXPECT_EQ(page->screenButton()->menu(), page->screenMenu());
    EXPECT_TRUE(page->screenContainer()->superview());

    // Items 0 and 1 are "All Screens" and the separator, so item 3 is the second screen, whose
    // identifier is 0x0600 with product 0x20.
    page->screenButton()->selectItemAtIndex(3);
    send(page->screenButton());
    EXPECT_EQ(settings->screenUID(), 0x0620);
    page->screenButton()->selectItemAtIndex(0);
    send(page->screenButton());
    EXPECT_EQ(settings->screenUID(), -1);

    settings->setScreenUID(0x0620);
    page->updateUI();
    EXPECT_EQ(page->screenButton()->indexOfSelectedItem(), 3);
}

TEST_F(XSPreferencesModuleTest, ScreensSharingAnIdentifierOrWithoutOneStoreWhatTheirItemsCarry)
{
    // Two monitors of one model share an identifier; a screen without a display number has -1.
    ns::ScreenRecord unnumbered = screen(3, 0x30);
    unnumbered.displayNumber.reset();
    auto page = load({ screen(1, 0x10), screen(2, 0x10), unnumbered });
    // The second twin is chosen, but its item carries the same 0x0610 as the first. The refresh
    // has just that number to go by and settles on the first match, item 2.
    page->screenButton()->selectItemAtIndex(3);
    send(page->screenButton());
    EXPECT_EQ(settings->screenUID(), 0x0610);
    page->updateUI();
    EXPECT_EQ(page->screenButton()->indexOfSelectedItem(), 2) << "the first of the two";

    page->screenButton()->selectItemAtIndex(4);
    send(page->screenButton());
    EXPECT_EQ(settings->screenUID(), -1);
}

TEST_F(XSPreferencesModuleTest, NoScreenShowsTheSectionWithAllScreensAlone)
{
    auto page = load({});
    // With no screens the section stays, unlike with a single screen, where a refresh removes it.
    EXPECT_TRUE(page->screenContainer()->superview());
    EXPECT_EQ(titles(*page->screenMenu()), (std::vector<std::string> { "All Screens", "-" }));
}

TEST_F(XSPreferencesModuleTest, TheScreenSectionFollowsScreensComingAndGoing)
{
    auto page = load({ screen(1, 0x10), screen(2, 0x20), screen(3, 0x30) });
    double fullHeight = page->view()->frame().height();
    auto box = page->screenContainer()->frame();
    // Measured from the page's bottom edge to the top of the box, so the gap beneath is included.
    // The page loses this whole strip when the section goes.
    double sectionHeight = box.origin.y + box.height();

    // The stored screen goes away: "All Screens" shows, the setting stays.
    settings->setScreenUID(0x0630);
    page->updateUI();
    ASSERT_EQ(page->screenButton()->indexOfSelectedItem(), 4);
    // No explicit refresh follows: the page reacts to the screen change by itself and rebuilds the
    // menu as two fixed items plus two screens.
    ns::HeadlessBackend::active()->detachScreen(3);
    EXPECT_EQ(page->screenMenu()->numberOfItems(), 4u);
    EXPECT_EQ(page->screenButton()->indexOfSelectedItem(), 0);
    EXPECT_EQ(settings->screenUID(), 0x0630);

    // Down to one: chooser disabled, the box stays until the next refresh takes it out, once.
    ns::HeadlessBackend::active()->detachScreen(2);
    EXPECT_FALSE(page->screenButton()->isEnabled());
    EXPECT_EQ(page->screenButton()->indexOfSelectedItem(), 0);
    EXPECT_TRUE(page->screenContainer()->superview());
    // Refreshed twice to show that the height shrinks once, not again when the box is already out.
    page->nv_viewWillAppear();
    page->nv_viewWillAppear();
    EXPECT_FALSE(page->screenContainer()->superview());
    EXPECT_DOUBLE_EQ(page->view()->frame().height(), fullHeight - sectionHeight);
    EXPECT_EQ(settings->screenUID(), 0x0630);

    // Back to two: enabled, the box back and the view as tall as before, the chooser rebuilt.
    ns::HeadlessBackend::active()->attachScreen(screen(4, 0x40));
    EXPECT_TRUE(page->screenButton()->isEnabled());
    EXPECT_TRUE(page->screenContainer()->superview());
    EXPECT_EQ(page->screenContainer()->frame(), box);
    EXPECT_DOUBLE_EQ(page->view()->frame().height(), fullHeight);
    EXPECT_EQ(page->screenMenu()->numberOfItems(), 4u);
}

TEST_F(XSPreferencesModuleTest, AChangeOfTheEnabledFlagElsewhereRefreshesThePage)
{
    auto page = load({ screen(1, 1) });
    // Set before the flag, so that the refresh the flag triggers has something else to pick up:
    // swatch 2 lighting shows that more than the switch is reread.
    settings->setColorOption(2);
    settings->setIsEnabled(false);
    EXPECT_FALSE(page->disabledSwitch()->isOn());
    EXPECT_EQ(selectedSwatch(*page), 2);
}

}
