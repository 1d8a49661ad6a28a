/*
 * Checks when an alert sheet appears after a delayed request and which handler receives its
 * answer. The tests choose a system profile where it matters, ask for the sheet, then drive the
 * main run loop by hand and press the alert's buttons. Nothing appears until the loop runs, so
 * each check of a shown sheet follows a runFor call.
 */
#include "../support/TestSupport.h"

#include <kit/NVAlertHelpers.h>

#include <platform/foundation/RunLoop.h>
#include <platform/foundation/System.h>
#include <platform/ui/Alert.h>

#include <cmath>

namespace {

class NVAlertHelpersTest : public dw::test::HeadlessTest {
protected:
    std::shared_ptr<ns::Window> window()
    {
        auto w = ns::Window::make(ns::makeRect(0, 0, 500, 400), ns::WindowStyleMaskTitled, ns::BackingStoreType::Buffered, false);
        w->makeKeyAndOrderFront();
        return w;
    }
};

TEST_F(NVAlertHelpersTest, TheDelayCountsInWholeSecondsAndNeverBeginsAtOnce)
{
    for (auto& profile : { ns::System::Profile::v10_8(), ns::System::Profile::v10_10() }) {
        ns::System::setProfile(profile);
        // All three delays drop to zero whole seconds: 0.99 loses its fraction and -0.5 does not
        // count as a wait.
        for (double delay : { 0.0, 0.99, -0.5 }) {
            SCOPED_TRACE(profile.name + " " + std::to_string(delay));
            auto alert = std::make_shared<ns::Alert>();
            auto w = window();
            std::vector<ns::ModalResponse> answers;
            nv_beginSheetModalForWindow(alert, w, delay, [&](ns::ModalResponse r) { answers.push_back(r); });
            // Even without a delay the sheet waits for the run loop, so the caller's code finishes
            // first.
            EXPECT_FALSE(alert->isShown());
            ns::RunLoop::main().runFor(0);
            EXPECT_TRUE(alert->isShown());
            EXPECT_EQ(w->attachedSheet(), alert->window());
            alert->pressButton(0);
            EXPECT_EQ(answers, (std::vector<ns::ModalResponse> { ns::AlertFirstButtonReturn }));
        }
    }
    auto alert = std::make_shared<ns::Alert>();
    nv_beginSheetModalForWindow(alert, window(), 1.9, nullptr);
    // A delay of 1.9 counts as 1 second: still hidden after 0.99, shown once the further 0.01
    // makes a full second.
    ns::RunLoop::main().runFor(0.99);
    EXPECT_FALSE(alert->isShown());
    ns::RunLoop::main().runFor(0.01);
    EXPECT_TRUE(alert->isShown());
    // An answer nobody waits for goes nowhere.
    alert->pressButton(0);
    EXPECT_FALSE(alert->isShown());
}

TEST_F(NVAlertHelpersTest, BeforeTheNewerSystemsOneStoredHandlerServesTheSheetThatEndsFirst)
{
    ns::System::setProfile(ns::System::Profile::v10_8());
    auto first = std::make_shared<ns::Alert>(), second = std::make_shared<ns::Alert>();
    std::vector<std::string> calls;
    nv_beginSheetModalForWindow(first, window(), [&](ns::ModalResponse r) { calls.push_back("first " + std::to_string(r)); });
    nv_beginSheetModalForWindow(second, window(), [&](ns::ModalResponse r) { calls.push_back("second " + std::to_string(r)); });
    ns::RunLoop::main().runFor(0);
    first->pressButton(0);
    second->pressButton(0);
    // The second request replaced the first one's handler. The first sheet to end takes that
    // handler and uses it up, so the other answer reaches nobody.
    EXPECT_EQ(calls, (std::vector<std::string> { "second 1000" }));

    // A sheet without a handler leaves a stored one in place.
    auto third = std::make_shared<ns::Alert>(), fourth = std::make_shared<ns::Alert>();
    nv_beginSheetModalForWindow(third, window(), [&](ns::ModalResponse r) { calls.push_back("third " + std::to_string(r)); });
    nv_beginSheetModalForWindow(fourth, window(), nullptr);
    ns::RunLoop::main().runFor(0);
    fourth->addButtonWithTitle("Okay");
    fourth->pressButton(0);
    EXPECT_EQ(calls.back(), "third 1000");
}

TEST_F(NVAlertHelpersTest, HugeAndMissingDelaysAreSafe)
{
    auto alert = std::make_shared<ns::Alert>();
    // A delay that is not a number counts as none.
    nv_beginSheetModalForWindow(alert, window(), std::nan(""), nullptr);
    ns::RunLoop::main().runFor(0);
    EXPECT_TRUE(alert->isShown());
    auto later = std::make_shared<ns::Alert>();
    // 1e300 does not fit an integer count of seconds, and it must not turn into a short wait: an
    // hour later the sheet is still hidden.
    nv_beginSheetModalForWindow(later, window(), 1e300, nullptr);
    ns::RunLoop::main().runFor(3600);
    EXPECT_FALSE(later->isShown());
}

}
