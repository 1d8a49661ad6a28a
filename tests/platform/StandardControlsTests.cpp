/*
 * Controls are driven as a user would drive them, by mouse and key events sent through the
 * application to a real window on the headless backend. A shared fixture places each control with
 * one action target, and the number of actions that target receives is compared with the number of
 * changes expected. Values set from code must not add to that count. Panels, menus and alerts are
 * answered by the backend or by handlers that the test installs beforehand. Later fixtures add
 * keyboard focus, modifier flags and a chosen locale.
 */
#include "../support/TestSupport.h"

#include <platform/ui/Backend.h>
#include <platform/foundation/Calendar.h>
#include <platform/ui/Window.h>
#include <platform/graphics/RecordingContext.h>
#include <platform/ui/Alert.h>
#include <platform/ui/Application.h>
#include <platform/ui/Button.h>
#include <platform/ui/Box.h>
#include <platform/ui/ColorWell.h>
#include <platform/ui/ControlStyle.h>
#include <platform/ui/DatePicker.h>
#include <platform/ui/Event.h>
#include <platform/ui/InterfaceFile.h>
#include <platform/ui/KeyCode.h>
#include <platform/ui/Menu.h>
#include <platform/ui/MenuItem.h>
#include <platform/ui/PopUpButton.h>
#include <platform/ui/Slider.h>
#include <platform/ui/TableView.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

using namespace ns;

namespace {

// Counts the actions it receives. The registered name must match the one that place() gives each
// control, or the count stays at 0.
class Changes final : public Responder {
    NS_MAKEABLE_OBJECT(Changes, Responder)
public:
    int count = 0;
    Changes()
    {
        registerAction("changed:", [this](const std::shared_ptr<Object>&) { ++count; });
    }
};

// The window fills its full size with content, so a control's frame in the content view can be
// used directly as window coordinates for mouse events.
class StandardControlsTest : public dw::test::HeadlessTest {
protected:
    std::shared_ptr<Window> window = Window::make(makeRect(0, 0, 400, 300), WindowStyleMaskTitled | WindowStyleMaskFullSizeContentView, BackingStoreType::Buffered, false);
    std::shared_ptr<Changes> changes = std::make_shared<Changes>();

    // Builds a control, wires it to the counter and adds it to the window. It does not give the
    // control the focus; tests that send keys must do that themselves.
    template<class C>
    std::shared_ptr<C> place(Rect frame)
    {
        auto control = std::make_shared<C>(frame);
        control->setTarget(changes);
        control->setAction("changed:");
        window->contentView()->addSubview(control);
        return control;
    }
    void SetUp() override { window->makeKeyAndOrderFront(); }
    void mouse(EventType type, double x, double y) { Application::sharedApplication()->sendEvent(Event::mouse(type, { x, y }, window)); }
    void key(unsigned short code, std::string characters = "") { Application::sharedApplication()->sendEvent(Event::key(EventType::KeyDown, std::move(characters), code, window)); }
};

// A 116-point slider has 100 points of travel: x = 8 + 100 × value, at y = 10 in the window.
TEST_F(StandardControlsTest, ASliderFollowsTheMouseAndSendsItsActionAsItsModeSays)
{
    struct Case {
        bool continuous;
        std::vector<double> dragTo;
        int actions;
        double value;
    };
    // With the press at x = 8 the value starts at 0. In the first row the drags give 0.5, 0.51,
    // 0.51 again and 0.82, so the repeat sends nothing and three actions remain. Without
    // continuous mode the same end value sends one action, and a drag that ends where it began
    // sends none. x = 300 is beyond the travel and gives 1.
    const Case cases[] = {
        { true, { 58, 59, 59, 90 }, 3, 0.82 },
        { false, { 58, 59, 90 }, 1, 0.82 },
        { false, { 8, 8 }, 0, 0 },
        { true, { 300 }, 1, 1 },
    };
    for (const auto& test : cases) {
        auto slider = place<Slider>(makeRect(0, 0, 116, 20));
        slider->setContinuous(test.continuous);
        changes->count = 0;
        mouse(EventType::LeftMouseDown, 8, 10);
        for (double x : test.dragTo)
            mouse(EventType::LeftMouseDragged, x, 10);
        mouse(EventType::LeftMouseUp, test.dragTo.back(), 10);
        EXPECT_EQ(changes->count, test.actions) << test.continuous;
        EXPECT_NEAR(slider->doubleValue(), test.value, 1e-12);
        // The next round places its slider at the same spot, so this one has to go or two sliders
        // would lie under the mouse.
        slider->removeFromSuperview();
    }

    // A press on the track jumps there.
    auto slider = place<Slider>(makeRect(0, 0, 116, 20));
    mouse(EventType::LeftMouseDown, 33, 10);
    mouse(EventType::LeftMouseUp, 33, 10);
    EXPECT_DOUBLE_EQ(slider->doubleValue(), 0.25);
    EXPECT_EQ(slider->knobCentre().x, 33);
}

TEST_F(StandardControlsTest, ASliderKeepsItsValueInItsRangeAndRedrawsOnlyOnAChange)
{
    auto slider = place<Slider>(makeRect(0, 0, 116, 20));
    slider->setRange(0, 1);
    // The order matters for reading the last pair: NaN follows 1.7, so the 1 expected for it is
    // both the value already held and the maximum.
    for (auto [given, kept] : std::vector<std::pair<double, double>> { { 0.4, 0.4 }, { -0.5, 0 }, { 1.7, 1 }, { std::nan(""), 1 } }) {
        slider->setDoubleValue(given);
        EXPECT_EQ(slider->doubleValue(), kept) << given;
    }
    // A range given with its ends reversed must still leave the maximum at 1, so that the next
    // steps can set 1 as an unchanged value.
    slider->setRange(2, 1);
    EXPECT_EQ(slider->maxValue(), 1);
    // Clearing the flag first makes it show only what the following assignments cause: 1 is
    // already the value, 0.5 is not.
    slider->setNeedsDisplay(false);
    slider->setDoubleValue(1);
    EXPECT_FALSE(slider->needsDisplay());
    slider->setDoubleValue(0.5);
    EXPECT_TRUE(slider->needsDisplay());
    // Setting a value from code is not a user's choice and sends no action.
    EXPECT_EQ(changes->count, 0);
}

TEST_F(StandardControlsTest, ArrowKeysStepASliderAndADisabledOneIgnoresInput)
{
    auto slider = place<Slider>(makeRect(0, 0, 116, 20));
    window->makeFirstResponder(slider);
    slider->setDoubleValue(0.95);
    key(KeyCodeRightArrow);
    EXPECT_DOUBLE_EQ(slider->doubleValue(), 1);
    // The slider already stands at its maximum, so this key changes nothing and the count stays at
    // 1.
    key(KeyCodeUpArrow);
    EXPECT_EQ(changes->count, 1);
    key(KeyCodeLeftArrow);
    key(KeyCodeDownArrow);
    EXPECT_DOUBLE_EQ(slider->doubleValue(), 0.9);
    EXPECT_EQ(changes->count, 3);

    // Both inputs below would change an enabled slider: the arrow by one step, and the press at x
    // = 8 down to 0.
    slider->setEnabled(false);
    key(KeyCodeLeftArrow);
    mouse(EventType::LeftMouseDown, 8, 10);
    mouse(EventType::LeftMouseUp, 8, 10);
    EXPECT_DOUBLE_EQ(slider->doubleValue(), 0.9);
    EXPECT_EQ(changes->count, 3);
}

class DatePickerTest : public StandardControlsTest {
protected:
    std::shared_ptr<DatePicker> picker;
    // The date is set before the test acts, and setting it sends no action, so counts start from
    // 0. The fixed day lets a test see whether stepping an hour spills into the next date.
    void make(int hour, int minute)
    {
        picker = place<DatePicker>(makeRect(10, 10, 100, 22));
        picker->setDateValue(dw::test::localDate(2026, 3, 2, hour, minute));
        window->makeFirstResponder(picker);
    }
    DateComponents shown() const { return Calendar::current().components(picker->dateValue()); }
    std::pair<int, int> time() const { return { shown().hour, shown().minute }; }
};

TEST_F(DatePickerTest, ArrowsAndTheStepperStepOneFieldWrappingWithinTheDay)
{
    make(23, 0);
    EXPECT_EQ(picker->text(), "11:00\u202fPM");
    // The hour is the field selected at the start. Stepping 23 up gives 0, and the day stays the
    // 2nd.
    key(KeyCodeUpArrow);
    EXPECT_EQ(time(), std::make_pair(0, 0));
    EXPECT_EQ(shown().day, 2);
    key(KeyCodeRightArrow);
    // The minute wraps from 0 to 59 without borrowing from the hour, which stays 0.
    key(KeyCodeDownArrow);
    EXPECT_EQ(time(), std::make_pair(0, 59));
    // The stepper, right of the field: its upper half steps up.
    mouse(EventType::LeftMouseDown, 10 + 100 - 4, 10 + 18);
    EXPECT_EQ(time(), std::make_pair(0, 0));
    // The picker spans y = 10 to 32, so its middle is 21: the press at 28 was in the upper half
    // and this one at 14 is in the lower. Both act on the minute, which is still selected.
    mouse(EventType::LeftMouseDown, 10 + 100 - 4, 10 + 4);
    EXPECT_EQ(time(), std::make_pair(0, 59));
    EXPECT_EQ(changes->count, 4);
    // A click on the hour selects it.
    mouse(EventType::LeftMouseDown, 18, 20);
    EXPECT_EQ(picker->selectedField(), DatePicker::Field::Hour);
    key(KeyCodeDownArrow);
    EXPECT_EQ(time(), std::make_pair(23, 59));
}

TEST_F(DatePickerTest, DigitsReplaceTheSelectedField)
{
    make(20, 15);
    // The 0 waits for a second digit, and 07 in the afternoon is 7 + 12 = 19. A complete hour then
    // moves the selection on to the minute.
    for (auto digit : { "0", "7" })
        key(0, digit);
    // Twelve-hour locale: the afternoon stays the afternoon.
    EXPECT_EQ(time(), std::make_pair(19, 15));
    EXPECT_EQ(picker->selectedField(), DatePicker::Field::Minute);
    for (auto digit : { "4", "5" })
        key(0, digit);
    EXPECT_EQ(time(), std::make_pair(19, 45));
    // 45 was complete, so this digit starts a new entry and gives minute 9, not 459 or 59.
    key(0, "9");
    EXPECT_EQ(time(), std::make_pair(19, 9));
    key(0, "x");
    // The four actions match the changes to 7, 4, 45 and 9. The leading 0 and the letter add none.
    EXPECT_EQ(changes->count, 4);

    // Where the short style counts 24 hours.
    setenv("LC_ALL", "de_DE.UTF-8", 1);
    // The locale is set before the new picker is made, and this picker takes the focus from the
    // first one, which remains in the window.
    make(8, 0);
    EXPECT_EQ(picker->text(), "08:00");
    for (auto digit : { "2", "3" })
        key(0, digit);
    EXPECT_EQ(time(), std::make_pair(23, 0));
    // The completed hour had moved the selection to the minute, so the arrow is needed to get back
    // to the hour.
    key(KeyCodeLeftArrow);
    key(0, "7");
    EXPECT_EQ(time(), std::make_pair(7, 0));
}

// Only the picker with the focus shows its selected field: the one that loses the focus is drawn
// again without it.
TEST_F(DatePickerTest, OnlyThePickerWithTheFocusShowsItsSelection)
{
    auto first = place<DatePicker>(makeRect(10, 10, 100, 22));
    auto second = place<DatePicker>(makeRect(200, 10, 100, 22));
    // A selection is recognised by its fill: the accent colour at 0.3 opacity. The fill colour may
    // be null, so it is tested before it is compared.
    auto highlights = [&](const RecordingContext& context) {
        int count = 0;
        for (auto& drawn : context.drawings())
            count += drawn.kind == RecordingContext::Kind::FillPath && drawn.state.fillColor
                && drawn.state.fillColor->isEqual(*controlstyle::accent(true)->colorWithAlphaComponent(0.3));
        return count;
    };
    // Runs one display pass into a fresh recorder and returns the redrawn area with the number of
    // highlights. The scope must be in place before the window draws, or the recorder receives
    // nothing.
    auto pass = [&] {
        RecordingContext context;
        GraphicsContext::CurrentScope scope(context);
        auto dirty = window->displayIfNeeded();
        return std::make_pair(dirty, highlights(context));
    };
    // The first pass uses up the drawing owed to the new pickers, so the later ones show only what
    // the clicks caused.
    pass();
    mouse(EventType::LeftMouseDown, 18, 20);
    EXPECT_EQ(pass().second, 1);
    mouse(EventType::LeftMouseDown, 208, 20);
    auto [dirty, shown] = pass();
    ASSERT_TRUE(dirty);
    // The point (50, 20) lies inside the first picker, which spans x = 10 to 110. The click itself
    // was on the second.
    EXPECT_TRUE(pointInRect({ 50, 20 }, *dirty)) << "the first picker is drawn again";
    EXPECT_EQ(shown, 1) << "the second one's selection alone";
}

TEST_F(StandardControlsTest, AColorWellOpensThePanelAndTakesEachPickedColour)
{
    auto well = place<ColorWell>(makeRect(10, 10, 44, 24));
    auto other = place<ColorWell>(makeRect(100, 10, 44, 24));
    auto blue = Color::deviceRGB(0, 0, 1, 1);
    well->setColor(blue);
    auto* backend = HeadlessBackend::active();
    EXPECT_FALSE(backend->isColorPanelOpen());

    mouse(EventType::LeftMouseDown, 20, 20);
    mouse(EventType::LeftMouseUp, 20, 20);
    ASSERT_TRUE(well->isActive() && backend->isColorPanelOpen());
    // The panel opens with the well's own colour, compared here as the same object.
    EXPECT_EQ(backend->colorPanel()->color, blue);
    auto red = Color::deviceRGB(1, 0, 0, 1);
    // Each pick is sent on at once, so two picks make two actions and the well holds the latter.
    backend->pickColor(red);
    backend->pickColor(Color::deviceRGB(0.5, 0, 0, 1));
    EXPECT_EQ(changes->count, 2);
    EXPECT_EQ(well->color()->redComponent(), 0.5);

    // Another well takes the panel over; the first no longer follows it.
    other->activate(true);
    EXPECT_FALSE(well->isActive());
    // Only the active well receives the pick: the first keeps its 0.5 red, and the total rises to
    // 3.
    backend->pickColor(red);
    EXPECT_EQ(other->color(), red);
    EXPECT_EQ(well->color()->redComponent(), 0.5);
    backend->closeColorPanel();
    EXPECT_FALSE(other->isActive());
    // With the panel closed there is no active well, so this pick changes no colour and sends no
    // action.
    backend->pickColor(blue);
    EXPECT_EQ(other->color(), red);
    EXPECT_EQ(changes->count, 3);

    // A disabled well must refuse activation from code as well, not only clicks.
    well->setEnabled(false);
    well->activate(true);
    EXPECT_FALSE(backend->isColorPanelOpen());
}

TEST_F(StandardControlsTest, APopUpButtonSelectsByIndexAndTagAndSendsItsActionForAChoice)
{
    auto popUp = place<PopUpButton>(makeRect(10, 10, 160, 24));
    auto menu = popUp->menu();
    menu->addItem("All Screens", "", "");
    menu->addItem(MenuItem::separatorItem());
    // The title and the separator take indexes 0 and 1, so tag 7 is at index 2 and tag 9 at index
    // 3.
    for (long tag : { 7, 9 }) {
        auto item = menu->addItem("Screen " + std::to_string(tag), "", "");
        item->setTag(tag);
    }
    EXPECT_EQ(popUp->indexOfSelectedItem(), -1);
    popUp->selectItemAtIndex(0);
    EXPECT_EQ(popUp->titleOfSelectedItem(), "All Screens");
    EXPECT_TRUE(popUp->selectItemWithTag(9));
    EXPECT_EQ(popUp->indexOfSelectedItem(), 3);
    // A tag that no item has clears the selection instead of leaving the old one, and so does an
    // index past the end.
    EXPECT_FALSE(popUp->selectItemWithTag(4));
    EXPECT_EQ(popUp->indexOfSelectedItem(), -1);
    popUp->selectItemAtIndex(12);
    EXPECT_EQ(popUp->indexOfSelectedItem(), -1);
    EXPECT_EQ(changes->count, 0);

    struct Case {
        std::optional<std::size_t> picked;
        long selected;
        int actions;
    };
    popUp->selectItemAtIndex(0);
    // The rows build on each other. Choosing 2 sends the first action, dismissing the menu changes
    // nothing, index 1 is the separator and is ignored, and choosing 3 sends the second action.
    for (const auto& test : { Case { 2, 2, 1 }, Case { std::nullopt, 2, 1 }, Case { 1, 2, 1 }, Case { 3, 3, 2 } }) {
        // The menu opens at least as wide as the button, the selected item marked.
        std::vector<int> states;
        double width = 0;
        // The handler stands in for the user while the menu is open. It runs during the mouse
        // press below, so the locals it captures by reference are still alive, and it is installed
        // anew each round.
        HeadlessBackend::active()->setMenuHandler([&](Menu& open, Point) {
            width = open.minimumWidth();
            for (auto& item : open.items())
                states.push_back(item->state());
            return test.picked ? open.itemAtIndex(*test.picked) : nullptr;
        });
        auto before = popUp->indexOfSelectedItem();
        mouse(EventType::LeftMouseDown, 20, 20);
        EXPECT_DOUBLE_EQ(width, 160);
        std::vector<int> marked(4, 0);
        // The mark expected is that of the selection before the press, since the states are read
        // before the choice takes effect. An item is selected before the loop, so the index is
        // never -1 here.
        marked[static_cast<std::size_t>(before)] = 1;
        EXPECT_EQ(states, marked);
        EXPECT_EQ(popUp->indexOfSelectedItem(), test.selected);
        EXPECT_EQ(changes->count, test.actions);
    }
    // Rebuilding the menu drops the selection.
    menu->removeItemAtIndex(3);
    EXPECT_EQ(popUp->indexOfSelectedItem(), -1);
}

TEST_F(StandardControlsTest, ControlsComeFromAnInterfaceFile)
{
    auto objects = InterfaceFile::loadText(R"(<interface>
  <Menu id="screens"><MenuItem title="All Screens"/></Menu>
  <Box title="Screen" frame="0 0 300 80">
    <PopUpButton id="chooser" menu="#screens" frame="10 10 160 24"/>
    <Slider minValue="0" maxValue="1" doubleValue="0.3" continuous="YES" frame="10 40 160 20"/>
    <ColorWell color="1 0 0 1" frame="200 10 44 24"/>
  </Box>
</interface>)",
        "Controls.nib", nullptr);
    // Two top-level elements give two objects in document order, the menu and then the box. The
    // controls inside the box are its subviews and are not counted here.
    ASSERT_TRUE(objects && objects->size() == 2);
    auto box = std::dynamic_pointer_cast<Box>(objects->at(1));
    ASSERT_TRUE(box && box->subviews().size() == 3);
    EXPECT_EQ(box->title(), "Screen");
    auto popUp = std::dynamic_pointer_cast<PopUpButton>(box->subviews()[0]);
    auto slider = std::dynamic_pointer_cast<Slider>(box->subviews()[1]);
    auto well = std::dynamic_pointer_cast<ColorWell>(box->subviews()[2]);
    ASSERT_TRUE(popUp && slider && well);
    // The reference by id must resolve to the menu object itself, not to a copy of it.
    EXPECT_EQ(popUp->menu(), objects->at(0));
    EXPECT_DOUBLE_EQ(slider->doubleValue(), 0.3);
    EXPECT_TRUE(slider->isContinuous());
    EXPECT_EQ(well->color()->redComponent(), 1);
}

TEST_F(StandardControlsTest, ABoxLaysOutItsTitleOnlyWhenItsPartIsRedrawn)
{
    Box box(makeRect(0, 0, 300, 80));
    box.setTitle("Appearance");
    struct Case {
        const char* part;
        Rect dirty;
        bool drawsTitle;
    };
    const Case cases[] = {
        { "the whole box", box.bounds(), true },
        { "inside the border (a slider's knob)", makeRect(10, 30, 40, 20), false },
        { "across the top of the border", makeRect(0, 50, 300, 30), true },
    };
    // The box is drawn directly, without a window, and each round has its own recorder so that
    // text from one case cannot count in the next. The second area ends at y = 50, below the
    // title; the third starts there and runs to the top at 80.
    for (const auto& c : cases) {
        RecordingContext recorder;
        GraphicsContext::CurrentScope scope(recorder);
        box.drawRect(c.dirty);
        auto kinds = recorder.kinds();
        EXPECT_EQ(std::count(kinds.begin(), kinds.end(), RecordingContext::Kind::Text), c.drawsTitle ? 1 : 0) << c.part;
    }
}

// The keys each control answers while it is the first responder.
class ControlKeysTest : public StandardControlsTest {
protected:
    // Places a control and makes it first responder, so keys sent afterwards reach it without a
    // click that might change its value.
    template<class C>
    std::shared_ptr<C> focused(Rect frame)
    {
        auto control = place<C>(frame);
        window->makeFirstResponder(control);
        return control;
    }
    // Hides the fixture's shorter version of the same name in order to carry modifier flags.
    void key(unsigned short code, std::string characters = "", unsigned flags = 0)
    {
        Application::sharedApplication()->sendEvent(Event::key(EventType::KeyDown, std::move(characters), code, window, flags));
    }
    // A key that types only characters (the picker reads digits and letters from them).
    void type(const std::string& characters)
    {
        // One event is sent per byte, so this suits ASCII only. A letter of several bytes has to
        // go through key() whole.
        for (char c : characters)
            key(KeyCodeUnknown, std::string(1, c));
    }
};

TEST_F(ControlKeysTest, SliderKeysStepByATwentiethPageByAFifthAndGoToTheEnds)
{
    auto slider = focused<Slider>(makeRect(0, 0, 116, 20));
    slider->setRange(0, 100);
    // The expected values accumulate from one key to the next. Over 0 to 100 an arrow moves 5 and
    // a page 20: 10 + 20 = 30, and later 5 - 20 is held at 0.
    const std::pair<unsigned short, double> cases[] = {
        { KeyCodeRightArrow, 5 }, { KeyCodeUpArrow, 10 }, { KeyCodePageUp, 30 }, { KeyCodeLeftArrow, 25 },
        { KeyCodePageDown, 5 }, { KeyCodePageDown, 0 }, { KeyCodeDownArrow, 0 }, { KeyCodeEnd, 100 }, { KeyCodeHome, 0 },
    };
    for (auto [code, value] : cases) {
        key(code);
        EXPECT_DOUBLE_EQ(slider->doubleValue(), value) << code;
    }
    // An action for each change; none at an end already reached.
    EXPECT_EQ(changes->count, 8);
}

TEST_F(ControlKeysTest, SpacePressesAButtonAndTogglesACheckBoxButNotWhenDisabled)
{
    auto box = focused<Button>(makeRect(10, 10, 100, 20));
    box->setButtonType(ButtonType::Switch);
    key(KeyCodeSpace, " ");
    EXPECT_EQ(box->state(), 1);
    key(KeyCodeSpace, " ");
    EXPECT_EQ(box->state(), 0);
    EXPECT_EQ(changes->count, 2);
    // Space with Control is not a press.
    key(KeyCodeSpace, " ", EventModifierFlagControl);
    box->setEnabled(false);
    key(KeyCodeSpace, " ");
    // The unchanged state covers both attempts: the press with Control while enabled, and the
    // plain press while disabled.
    EXPECT_EQ(box->state(), 0);
    EXPECT_EQ(changes->count, 2);
}

TEST_F(ControlKeysTest, APopUpButtonOpensItsMenuOnSpaceOrDown)
{
    auto popUp = focused<PopUpButton>(makeRect(10, 10, 160, 24));
    for (const char* title : { "All Screens", "Left", "Right" })
        popUp->addItemWithTitle(title);
    popUp->selectItemAtIndex(0);
    int opened = 0;
    // Each opening chooses the third item, so the count of openings and the count of actions can
    // be compared.
    HeadlessBackend::active()->setMenuHandler([&](Menu& menu, Point) {
        ++opened;
        return menu.itemAtIndex(2);
    });
    key(KeyCodeSpace, " ");
    EXPECT_EQ(popUp->indexOfSelectedItem(), 2);
    // Going back to the first item makes the next choice a real change again.
    popUp->selectItemAtIndex(0);
    key(KeyCodeDownArrow);
    key(KeyCodeUpArrow);
    // Only Space and Down opened the menu; Up did not.
    EXPECT_EQ(opened, 2);
    EXPECT_EQ(changes->count, 2);
}

TEST_F(ControlKeysTest, SpaceOpensAColorWellsPanelAndEscapeThereGivesTheOpeningColourBack)
{
    auto well = focused<ColorWell>(makeRect(10, 10, 44, 24));
    auto blue = Color::deviceRGB(0, 0, 1, 1);
    well->setColor(blue);
    auto* backend = HeadlessBackend::active();
    key(KeyCodeSpace, " ");
    ASSERT_TRUE(backend->isColorPanelOpen());
    // The first action comes from this pick. Escape then restores blue, which is a change too and
    // sends the second.
    backend->pickColor(Color::deviceRGB(1, 0, 0, 1));
    // Escape in the well's window, which keeps the focus while the panel is open.
    key(KeyCodeEscape, "\x1b");
    EXPECT_FALSE(backend->isColorPanelOpen());
    EXPECT_TRUE(well->color()->isEqual(*blue));
    EXPECT_FALSE(well->isActive());
    EXPECT_EQ(changes->count, 2);
    // Nothing picked: nothing to give back.
    key(KeyCodeSpace, " ");
    backend->cancelColorPanel();
    EXPECT_EQ(changes->count, 2);
}

TEST_F(ControlKeysTest, EscapeEndsAnAlertWithItsCancelButton)
{
    struct Case {
        std::vector<std::string> buttons;
        std::optional<std::size_t> cancel;
    };
    // A single button also serves as the cancel button, and index 0 is expected as well when none
    // was added. Of several, the one titled Cancel is found at index 1. Save and Discard offer no
    // such button, so there is no index.
    const Case cases[] = {
        { { "Okay" }, 0 },
        { { "Delete", "Cancel" }, 1 },
        { {}, 0 },
        { { "Save", "Discard" }, std::nullopt },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.buttons.size());
        auto alert = std::make_shared<Alert>();
        alert->setMessageText("Sure?");
        for (auto& title : c.buttons)
            alert->addButtonWithTitle(title);
        // Set before the alert runs, because runModal() returns only once the handler has ended
        // the alert.
        HeadlessBackend::active()->setAlertHandler([&](Alert& shown) {
            EXPECT_EQ(shown.cancelButtonIndex(), c.cancel);
            shown.cancel();
            // Without a cancel button Escape leaves the alert up: a button ends it.
            if (!c.cancel)
                shown.pressButton(1);
        });
        ModalResponse answer = alert->runModal();
        // The response is the first button's value plus the button's index. Without a cancel
        // button the handler pressed button 1, hence the fallback.
        EXPECT_EQ(answer, AlertFirstButtonReturn + static_cast<ModalResponse>(c.cancel.value_or(1)));
    }
}

// A list of three rows that logs the selected row at each change, so a key that changes nothing
// leaves no entry.
class Rows final : public Object, public TableViewDataSource, public TableViewDelegate {
    NS_OBJECT(Rows, Object)
public:
    std::vector<long> selections;
    long numberOfRowsInTableView(TableView&) override { return 3; }
    void tableViewSelectionDidChange(TableView& table) override { selections.push_back(table.selectedRow()); }
};

TEST_F(ControlKeysTest, ArrowsInAListSelectTheRowAboveOrBelow)
{
    auto table = std::make_shared<TableView>(makeRect(0, 0, 100, 90));
    window->contentView()->addSubview(table);
    window->makeFirstResponder(table);
    auto rows = std::make_shared<Rows>();
    table->setDataSource(rows);
    table->setDelegate(rows);
    table->reloadData();
    // From no selection the four Down keys reach 0, 1 and 2 and then stop at the last row. Up goes
    // back to 1, which makes four entries from five keys.
    for (auto code : { KeyCodeDownArrow, KeyCodeDownArrow, KeyCodeDownArrow, KeyCodeDownArrow, KeyCodeUpArrow })
        key(code);
    EXPECT_EQ(rows->selections, (std::vector<long> { 0, 1, 2, 1 }));
}

class PickerKeysTest : public ControlKeysTest {
protected:
    std::shared_ptr<DatePicker> picker;
    std::shared_ptr<Button> after;
    // The locale must be set before the picker is made and read. Pickers from earlier calls stay
    // in the window, so the walk with Tab is tested only after a first call, when the picker and
    // the button are the only two controls.
    void make(const char* locale, int hour, int minute)
    {
        setenv("LC_ALL", locale, 1);
        picker = focused<DatePicker>(makeRect(10, 10, 100, 22));
        after = std::make_shared<Button>(makeRect(200, 10, 60, 22));
        window->contentView()->addSubview(after);
        picker->setDateValue(dw::test::localDate(2026, 3, 2, hour, minute));
        window->makeFirstResponder(picker);
    }
    std::pair<int, int> time() const
    {
        auto c = Calendar::current().components(picker->dateValue());
        return { c.hour, c.minute };
    }
};

TEST_F(PickerKeysTest, TabAndTheArrowsWalkTheFieldsAndTabLeavesPastTheLast)
{
    using F = DatePicker::Field;
    make("en_US.UTF-8", 21, 30);
    EXPECT_EQ(picker->fields(), (std::vector<F> { F::Hour, F::Minute, F::DayPeriod }));
    key(KeyCodeTab);
    EXPECT_EQ(picker->selectedField(), F::Minute);
    key(KeyCodeRightArrow);
    EXPECT_EQ(picker->selectedField(), F::DayPeriod);
    // An arrow stops at the last field; unlike Tab, it never leaves the picker.
    key(KeyCodeRightArrow);
    EXPECT_EQ(picker->selectedField(), F::DayPeriod);
    key(KeyCodeTab);
    EXPECT_EQ(window->firstResponder(), after);
    // Back in by Shift+Tab: the last field; out again before the first.
    key(KeyCodeTab, "", EventModifierFlagShift);
    EXPECT_EQ(window->firstResponder(), picker);
    EXPECT_EQ(picker->selectedField(), F::DayPeriod);
    key(KeyCodeLeftArrow);
    // Left had moved to the minute, so this step reaches the hour and the next one leaves the
    // picker. The button is then reached from the other side, as the focus goes round.
    key(KeyCodeTab, "", EventModifierFlagShift);
    EXPECT_EQ(picker->selectedField(), F::Hour);
    key(KeyCodeTab, "", EventModifierFlagShift);
    EXPECT_EQ(window->firstResponder(), after);
    key(KeyCodeTab);
    EXPECT_EQ(picker->selectedField(), F::Hour);

    // A 24-hour locale has no day period, and the day period comes first where the style says so.
    make("de_DE.UTF-8", 21, 30);
    EXPECT_EQ(picker->fields(), (std::vector<F> { F::Hour, F::Minute }));
    // This locale has no such field, so the request is ignored and the hour stays selected.
    picker->selectField(F::DayPeriod);
    EXPECT_EQ(picker->selectedField(), F::Hour);
    make("ko_KR.UTF-8", 21, 30);
    EXPECT_EQ(picker->fields(), (std::vector<F> { F::DayPeriod, F::Hour, F::Minute }));
}

TEST_F(PickerKeysTest, TheDayPeriodSwitchesByArrowsAndLettersAnd21TypedIsNinePm)
{
    struct Case {
        const char* locale;
        int hour, minute;
        std::string typed;
        std::pair<int, int> expected;
    };
    // With twelve hours, 21 is past 12 and is read as a 24-hour time. In 930p the 9 can only be a
    // whole hour, so 30 goes to the minutes. 12 keeps the half of the day: noon from 14:00,
    // midnight from 2:00. The letters a and P work while the hour is selected, in either case.
    const Case cases[] = {
        { "en_US.UTF-8", 8, 0, "21", { 21, 0 } },
        { "en_US.UTF-8", 8, 0, "930p", { 21, 30 } },
        { "en_US.UTF-8", 21, 30, "a", { 9, 30 } },
        { "en_US.UTF-8", 9, 30, "P", { 21, 30 } },
        { "en_US.UTF-8", 14, 0, "9", { 21, 0 } },
        { "en_US.UTF-8", 14, 0, "12", { 12, 0 } },
        { "en_US.UTF-8", 2, 0, "12", { 0, 0 } },
        // 24 hours: letters are nothing, "21" is 21.
        { "de_DE.UTF-8", 8, 0, "p21", { 21, 0 } },
        { "C.UTF-8", 8, 0, "p21", { 21, 0 } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.locale) + " " + c.typed);
        make(c.locale, c.hour, c.minute);
        type(c.typed);
        EXPECT_EQ(time(), c.expected);
    }
    make("en_US.UTF-8", 9, 30);
    picker->selectField(DatePicker::Field::DayPeriod);
    key(KeyCodeUpArrow);
    EXPECT_EQ(time(), std::make_pair(21, 30));
    key(KeyCodeDownArrow);
    EXPECT_EQ(time(), std::make_pair(9, 30));
    type("5");
    EXPECT_EQ(time(), std::make_pair(9, 30)) << "digits do not go into the day period";
    EXPECT_EQ(picker->text(), "9:30\u202fAM");
}

TEST_F(PickerKeysTest, TheLocalesOwnFirstLettersChooseTheDayPeriodWhenTheyDiffer)
{
    // Spanish: "a. m." and "p. m."; Greek: "π.μ." and "μ.μ."; Korean: both begin with the same letter.
    struct Case {
        const char* locale;
        std::string letter;
        int hour;
    };
    // Each row starts at 9:00. The shared Korean letter cannot decide between the halves and
    // leaves the time alone, while the Latin p still works there.
    const Case cases[] = {
        { "el_GR.UTF-8", "\u03bc", 21 },
        { "el_GR.UTF-8", "\u03c0", 9 },
        { "ko_KR.UTF-8", "\uc624", 9 },
        { "ko_KR.UTF-8", "p", 21 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.locale);
        make(c.locale, 9, 0);
        // The letter is sent as one string because type() would split its UTF-8 bytes into
        // separate events.
        key(KeyCodeUnknown, c.letter);
        EXPECT_EQ(time().first, c.hour);
    }
}

}
