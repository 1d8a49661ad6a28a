/*
 * Checks the application object with a headless backend: sheets, alerts, key events, launching
 * from an interface file, terminating and saving settings. The tests act as the user by sending
 * events, pressing alert buttons or installing handlers that the backend calls when an alert or
 * menu is shown. Most results are read straight after the call. The modal and terminate tests
 * depend on run loops started inside other calls, which must end before those calls return.
 */
#include "../support/TestSupport.h"

#include <platform/ui/Backend.h>
#include <platform/foundation/RunLoop.h>
#include <platform/ui/Window.h>
#include <platform/foundation/NotificationCenter.h>
#include <platform/foundation/Notifications.h>
#include <platform/foundation/PropertyList.h>
#include <platform/foundation/UserDefaults.h>
#include <platform/ui/Alert.h>
#include <platform/ui/Application.h>
#include <platform/ui/Event.h>
#include <platform/ui/Menu.h>
#include <platform/ui/MenuItem.h>

using namespace ns;

namespace {

// The rectangle is the content's; the window's frame is taller by the title bar, which the sheet
// positions below count on.
std::shared_ptr<Window> titledWindow(Rect content = makeRect(100, 100, 400, 300))
{
    return Window::make(content, WindowStyleMaskTitled | WindowStyleMaskClosable, BackingStoreType::Buffered, false);
}

// Lifts the edge a sheet hangs from by 22 points; y grows upwards, so adding raises it.
class MovingDelegate final : public WindowDelegate {
public:
    Rect willPositionSheet(Window&, Window&, Rect rect) override
    {
        rect.origin.y += 22;
        return rect;
    }
};

class ApplicationTest : public dw::test::HeadlessTest {
protected:
    // The shared instance is fetched after the headless base has been constructed, as bases come
    // before members.
    std::shared_ptr<Application> app = Application::sharedApplication();
};

TEST_F(ApplicationTest, ASheetHangsFromTheContentTopUntilItEnds)
{
    auto window = titledWindow();
    auto sheet = titledWindow(makeRect(0, 0, 200, 100));
    window->makeKeyAndOrderFront();
    std::vector<ModalResponse> ended;
    // Ending a sheet leaves it to this handler to take the window off the screen, hence the
    // orderOut.
    app->beginSheet(sheet, window, [&](Window& s, ModalResponse code) {
        ended.push_back(code);
        s.orderOut();
    });
    EXPECT_EQ(window->attachedSheet(), sheet);
    EXPECT_EQ(sheet->sheetParent(), window);
    EXPECT_TRUE(sheet->isVisible());
    // Centred; its top edge at the top of the parent's content (y 100 + 300).
    EXPECT_EQ(sheet->frame(), makeRect(200, 278, 200, 122));

    // A second sheet on the same window is refused.
    auto other = titledWindow(makeRect(0, 0, 10, 10));
    app->beginSheet(other, window, nullptr);
    EXPECT_FALSE(other->isSheet());

    app->endSheet(sheet, 7);
    EXPECT_EQ(ended, (std::vector<ModalResponse> { 7 }));
    EXPECT_EQ(window->attachedSheet(), nullptr);
    EXPECT_FALSE(sheet->isVisible());
    // The sheet has already ended, so this second end must not call the handler again.
    app->endSheet(sheet, 8);
    EXPECT_EQ(ended.size(), 1u);

    // The delegate moves the edge.
    auto delegate = std::make_shared<MovingDelegate>();
    window->setDelegate(delegate);
    app->beginSheet(sheet, window, nullptr);
    // The usual edge at 400 plus the delegate's 22.
    EXPECT_EQ(sheet->frame().maxY(), 422);
}

TEST_F(ApplicationTest, AModalAlertAnswersWithThePressedButton)
{
    auto alert = std::make_shared<Alert>();
    alert->addButtonWithTitle("Okay");
    alert->addButtonWithTitle("Cancel");
    alert->setShowsSuppressionButton(true);
    // The handler is called while the alert is being shown. The press is queued on the main queue,
    // so it arrives once the modal session is running and not from within the call that shows it.
    HeadlessBackend::active()->setAlertHandler([](Alert& shown) {
        shown.setSuppressionButtonState(1);
        mainQueue().async([&shown] { shown.pressButton(1); });
    });
    // Buttons are numbered in the order added, so "Cancel" at index 1 answers with the first
    // button's code plus one.
    EXPECT_EQ(alert->runModal(), AlertFirstButtonReturn + 1);
    EXPECT_EQ(alert->suppressionButtonState(), 1);
    EXPECT_FALSE(alert->isShown());

    // Answered at once, while it is being shown.
    HeadlessBackend::active()->setAlertHandler([](Alert& shown) { shown.pressButton(0); });
    EXPECT_EQ(alert->runModal(), AlertFirstButtonReturn);

    // Nobody answers: the session ends when nothing is left to run.
    HeadlessBackend::active()->setAlertHandler(nullptr);
    EXPECT_EQ(alert->runModal(), ModalResponseAbort);
}

TEST_F(ApplicationTest, AnAlertSheetHandsTheAnswerOnBothForms)
{
    auto window = titledWindow();
    window->makeKeyAndOrderFront();
    auto alert = std::make_shared<Alert>();
    std::vector<ModalResponse> answers;
    // The short form: the handler gets the answer alone. The same alert is used again for the long
    // form below, so answering must leave it ready to be shown once more.
    alert->beginSheetModalForWindow(window, [&](ModalResponse r) { answers.push_back(r); });
    EXPECT_TRUE(alert->isShown());
    EXPECT_EQ(window->attachedSheet(), alert->window());
    alert->pressButton(0);
    EXPECT_EQ(answers, (std::vector<ModalResponse> { AlertFirstButtonReturn }));
    EXPECT_FALSE(alert->window()->isVisible());

    int context = 0;
    const void* seen = nullptr;
    // The long form also hands over the alert and a context pointer. The pointer must come back
    // unchanged, which the address of a local shows.
    alert->beginSheetModalForWindow(window, [&](Alert&, ModalResponse r, const void* info) {
        answers.push_back(r);
        seen = info;
    }, &context);
    // No button has index 3, so the press is ignored and the sheet stays open for the valid press
    // that follows.
    alert->pressButton(3);
    EXPECT_EQ(answers.size(), 1u);
    // No button was added to this alert, yet index 0 can be pressed: it has a default one.
    alert->pressButton(0);
    EXPECT_EQ(answers.size(), 2u);
    EXPECT_EQ(seen, &context);
}

// Takes the key without passing it on, so a key recorded here goes no further along the responder
// chain.
class KeyRecorder final : public Responder {
public:
    std::vector<std::string> keys;
    void keyDown(const Event& event) override { keys.push_back(event.characters()); }
};

TEST_F(ApplicationTest, KeysGoToTheKeyWindowsFirstResponder)
{
    auto window = titledWindow();
    window->makeKeyAndOrderFront();
    auto recorder = std::make_shared<KeyRecorder>();
    window->setNextResponder(recorder);
    // Unhandled by the window itself, the key goes on along the chain.
    app->sendEvent(Event::key(EventType::KeyDown, "a", 0));
    auto first = std::make_shared<KeyRecorder>();
    window->makeFirstResponder(first);
    app->sendEvent(Event::key(EventType::KeyDown, "b", 11));
    // Each recorder has just one key: "a" travelled from the window to its next responder, while
    // "b" stopped at the first responder and did not reach the recorder behind the window.
    EXPECT_EQ(recorder->keys, (std::vector<std::string> { "a" }));
    EXPECT_EQ(first->keys, (std::vector<std::string> { "b" }));
}

// A delegate a main interface file makes: it records what the application tells it.
class RecordingDelegate final : public Object, public InterfaceObject, public ApplicationDelegate {
    NS_MAKEABLE_OBJECT(RecordingDelegate, Object)
public:
    std::vector<std::string> heard;
    std::shared_ptr<Menu> menu;
    void applicationWillFinishLaunching() override { heard.push_back("will finish launching"); }
    void applicationDidFinishLaunching() override { heard.push_back("did finish launching"); }
    void applicationDidBecomeActive() override { heard.push_back("did become active"); }
    // Tells the two kinds of reopen apart by the flag, and returns false to decline the default
    // handling.
    bool applicationShouldHandleReopen(bool visible) override
    {
        heard.push_back(visible ? "reopen with windows" : "reopen");
        return false;
    }
    // Takes the "menu" reference itself and leaves other names to the base. Null or an object that
    // is not a menu makes it return false, with the field left empty.
    bool setInterfaceReference(const std::string& name, const std::shared_ptr<Object>& object) override
    {
        if (name != "menu")
            return InterfaceObject::setInterfaceReference(name, object);
        menu = std::dynamic_pointer_cast<Menu>(object);
        return menu != nullptr;
    }
};

TEST_F(ApplicationTest, TheMainInterfaceFileMakesTheDelegateThatHearsTheLaunch)
{
    dw::test::TempDir resources;
    // The delegate refers to a menu that stands after it in the text, so references have to be
    // resolved once all the objects exist.
    dw::test::useAsMainBundle(resources, { { "MainMenu.nib", R"(<interface>
        <RecordingDelegate outlet="delegate" menu="#menu"/>
        <Menu id="menu"><MenuItem title="Quit"/></Menu>
    </interface>)" } });
    // A missing file must fail without a delegate being set, so that the launch after it starts
    // from a clean state.
    EXPECT_FALSE(app->launchWithMainInterfaceFile("Missing"));
    EXPECT_FALSE(app->delegate());
    ASSERT_TRUE(app->launchWithMainInterfaceFile(MainInterfaceFileName));
    auto delegate = std::dynamic_pointer_cast<RecordingDelegate>(app->delegate());
    ASSERT_TRUE(delegate) << "kept alive by the application, though its delegate link does not own";
    ASSERT_TRUE(delegate->menu);
    EXPECT_EQ(delegate->menu->itemAtIndex(0)->title(), "Quit");
    app->activateIgnoringOtherApps(true);
    // Becoming inactive in between is what makes the second activation count as a change, so "did
    // become active" is heard twice.
    app->setActive(false);
    app->activateIgnoringOtherApps(true);
    app->reopen();
    // No window was opened in this test, so the reopen is heard as the one without windows.
    EXPECT_EQ(delegate->heard, (std::vector<std::string> { "will finish launching", "did finish launching", "did become active", "did become active", "reopen" }));
    EXPECT_EQ(HeadlessBackend::active()->activationCount(), 2);
}

// Runs the main loop with `nest` started inside it; a terminate a second in must end the nested
// run and the outer one, though work a minute away would keep both going.
void expectTerminateEndsEveryRun(Application& app, const std::function<void()>& nest)
{
    Date start = Date::now();
    // Delays are in nanoseconds: this one is 60 s and the next 1 s. Without the far timer a loop
    // could end merely by running out of work, and the test would prove nothing.
    RunLoop::main().after(60'000'000'000, [] { });
    RunLoop::main().after(1'000'000'000, [&] { app.terminate(nullptr); });
    bool nestedEnded = false;
    // Queued so that it starts once the outer loop is running. The flag is set after nest returns,
    // which shows that the inner run ended too.
    RunLoop::main().async([&] {
        nest();
        nestedEnded = true;
    });
    RunLoop::main().run();
    EXPECT_TRUE(nestedEnded);
    // Exactly the second at which terminate was called; a run that waited for the far timer would
    // give 60.
    EXPECT_DOUBLE_EQ(Date::now() - start, 1.0);
    EXPECT_TRUE(app.isTerminating());
}

TEST_F(ApplicationTest, TerminateFromInsideAMenuEndsTheOutermostRun)
{
    auto menu = std::make_shared<Menu>();
    // Stands in for an open menu by running the loop in tracking mode, and returns null as if no
    // item had been chosen. Terminate has to end this inner run before the pop-up call can return.
    HeadlessBackend::active()->setMenuHandler([](Menu&, Point) -> std::shared_ptr<MenuItem> {
        RunLoop::main().run(RunLoopMode::EventTracking);
        return nullptr;
    });
    expectTerminateEndsEveryRun(*app, [&] { menu->popUpMenuPositioningItem(nullptr, {}, nullptr); });
}

TEST_F(ApplicationTest, TerminateFromInsideAModalSessionEndsTheOutermostRun)
{
    // The window has no buttons to answer it and nothing here stops the session, so terminate is
    // what brings this call back.
    expectTerminateEndsEveryRun(*app, [&] { app->runModalForWindow(titledWindow()); });
}

// Where waiting for the store's quiet time could lose a change, the change is saved at once.
TEST_F(ApplicationTest, AButtonLetGoSleepAndTerminateSaveWhatWaitsAtOnce)
{
    auto window = titledWindow();
    window->makeKeyAndOrderFront();
    // Terminate comes last, so the two moments before it act on an application that is still
    // running.
    const std::vector<std::pair<const char*, std::function<void()>>> moments = {
        { "a mouse button let go", [&] { app->sendEvent(Event::mouse(EventType::LeftMouseUp, { 50, 50 }, window)); } },
        { "the computer going to sleep", [] { NotificationCenter::workspaceCenter().post(WorkspaceWillSleepNotification); } },
        { "terminate", [&] { app->terminate(nullptr); } },
    };
    auto& defaults = UserDefaults::standardUserDefaults();
    std::int64_t value = 0;
    for (const auto& [moment, act] : moments) {
        SCOPED_TRACE(moment);
        // A new value each round, so there is a real change to save and the file cannot pass with
        // the value of the round before.
        defaults.setInteger("colorOption", ++value);
        ASSERT_TRUE(defaults.hasUnsavedChanges());
        act();
        // The loop has not run since the change, so the save must have happened inside the act
        // itself. The file is then read back to show that the value reached the disk.
        EXPECT_FALSE(defaults.hasUnsavedChanges());
        auto saved = PropertyList::parseDictionary(dw::test::readFile(settingsFile()));
        ASSERT_TRUE(saved.dictionary) << saved.error;
        EXPECT_EQ(saved.dictionary->at("colorOption"), Value(value));
    }
}

}
