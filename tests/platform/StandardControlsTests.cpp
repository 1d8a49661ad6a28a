#include "../support/TestSupport.h"

#include <platform/ui/Backend.h>
#include <platform/foundation/Calendar.h>
#include <platform/ui/Window.h>
#include <platform/graphics/RecordingContext.h>
#include <platform/ui/Application.h>
#include <platform/ui/Box.h>
#include <platform/ui/ColorWell.h>
#include <platform/ui/ControlStyle.h>
#include <platform/ui/DatePicker.h>
#include <platform/ui/Event.h>
#include <platform/ui/InterfaceFile.h>
#include <platform/ui/Menu.h>
#include <platform/ui/MenuItem.h>
#include <platform/ui/PopUpButton.h>
#include <platform/ui/Slider.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

using namespace ns;

namespace {

class Changes final : public Responder {
    NS_MAKEABLE_OBJECT(Changes, Responder)
public:
    int count = 0;
    Changes()
    {
        registerAction("changed:", [this](const std::shared_ptr<Object>&) { ++count; });
    }
};

class StandardControlsTest : public dw::test::HeadlessTest {
protected:
    std::shared_ptr<Window> window = Window::make(makeRect(0, 0, 400, 300), WindowStyleMaskTitled | WindowStyleMaskFullSizeContentView, BackingStoreType::Buffered, false);
    std::shared_ptr<Changes> changes = std::make_shared<Changes>();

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
    for (auto [given, kept] : std::vector<std::pair<double, double>> { { 0.4, 0.4 }, { -0.5, 0 }, { 1.7, 1 }, { std::nan(""), 1 } }) {
        slider->setDoubleValue(given);
        EXPECT_EQ(slider->doubleValue(), kept) << given;
    }
    slider->setRange(2, 1);
    EXPECT_EQ(slider->maxValue(), 1);
    slider->setNeedsDisplay(false);
    slider->setDoubleValue(1);
    EXPECT_FALSE(slider->needsDisplay());
    slider->setDoubleValue(0.5);
    EXPECT_TRUE(slider->needsDisplay());
    EXPECT_EQ(changes->count, 0);
}

TEST_F(StandardControlsTest, ArrowKeysStepASliderAndADisabledOneIgnoresInput)
{
    auto slider = place<Slider>(makeRect(0, 0, 116, 20));
    window->makeFirstResponder(slider);
    slider->setDoubleValue(0.95);
    key(KeyCodeRightArrow);
    EXPECT_DOUBLE_EQ(slider->doubleValue(), 1);
    key(KeyCodeUpArrow);
    EXPECT_EQ(changes->count, 1);
    key(KeyCodeLeftArrow);
    key(KeyCodeDownArrow);
    EXPECT_DOUBLE_EQ(slider->doubleValue(), 0.9);
    EXPECT_EQ(changes->count, 3);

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
    key(KeyCodeUpArrow);
    EXPECT_EQ(time(), std::make_pair(0, 0));
    EXPECT_EQ(shown().day, 2);
    key(KeyCodeRightArrow);
    key(KeyCodeDownArrow);
    EXPECT_EQ(time(), std::make_pair(0, 59));
    // The stepper, right of the field: its upper half steps up.
    mouse(EventType::LeftMouseDown, 10 + 100 - 4, 10 + 18);
    EXPECT_EQ(time(), std::make_pair(0, 0));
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
    for (auto digit : { "0", "7" })
        key(0, digit);
    // Twelve-hour locale: the afternoon stays the afternoon.
    EXPECT_EQ(time(), std::make_pair(19, 15));
    EXPECT_EQ(picker->selectedField(), DatePicker::Field::Minute);
    for (auto digit : { "4", "5" })
        key(0, digit);
    EXPECT_EQ(time(), std::make_pair(19, 45));
    key(0, "9");
    EXPECT_EQ(time(), std::make_pair(19, 9));
    key(0, "x");
    EXPECT_EQ(changes->count, 4);

    // Where the short style counts 24 hours.
    setenv("LC_ALL", "de_DE.UTF-8", 1);
    make(8, 0);
    EXPECT_EQ(picker->text(), "08:00");
    for (auto digit : { "2", "3" })
        key(0, digit);
    EXPECT_EQ(time(), std::make_pair(23, 0));
    key(KeyCodeTab);
    key(0, "7");
    EXPECT_EQ(time(), std::make_pair(7, 0));
}

// Only the picker with the focus shows its selected field: the one that loses the focus is drawn
// again without it.
TEST_F(DatePickerTest, OnlyThePickerWithTheFocusShowsItsSelection)
{
    auto first = place<DatePicker>(makeRect(10, 10, 100, 22));
    auto second = place<DatePicker>(makeRect(200, 10, 100, 22));
    auto highlights = [&](const RecordingContext& context) {
        int count = 0;
        for (auto& drawn : context.drawings())
            count += drawn.kind == RecordingContext::Kind::FillPath && drawn.state.fillColor
                && drawn.state.fillColor->isEqual(*controlstyle::accent(true)->colorWithAlphaComponent(0.3));
        return count;
    };
    auto pass = [&] {
        RecordingContext context;
        GraphicsContext::CurrentScope scope(context);
        auto dirty = window->displayIfNeeded();
        return std::make_pair(dirty, highlights(context));
    };
    pass();
    mouse(EventType::LeftMouseDown, 18, 20);
    EXPECT_EQ(pass().second, 1);
    mouse(EventType::LeftMouseDown, 208, 20);
    auto [dirty, shown] = pass();
    ASSERT_TRUE(dirty);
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
    EXPECT_EQ(backend->colorPanel()->color, blue);
    auto red = Color::deviceRGB(1, 0, 0, 1);
    backend->pickColor(red);
    backend->pickColor(Color::deviceRGB(0.5, 0, 0, 1));
    EXPECT_EQ(changes->count, 2);
    EXPECT_EQ(well->color()->redComponent(), 0.5);

    // Another well takes the panel over; the first no longer follows it.
    other->activate(true);
    EXPECT_FALSE(well->isActive());
    backend->pickColor(red);
    EXPECT_EQ(other->color(), red);
    EXPECT_EQ(well->color()->redComponent(), 0.5);
    backend->closeColorPanel();
    EXPECT_FALSE(other->isActive());
    backend->pickColor(blue);
    EXPECT_EQ(other->color(), red);
    EXPECT_EQ(changes->count, 3);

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
    for (long tag : { 7, 9 }) {
        auto item = menu->addItem("Screen " + std::to_string(tag), "", "");
        item->setTag(tag);
    }
    EXPECT_EQ(popUp->indexOfSelectedItem(), -1);
    popUp->selectItemAtIndex(0);
    EXPECT_EQ(popUp->titleOfSelectedItem(), "All Screens");
    EXPECT_TRUE(popUp->selectItemWithTag(9));
    EXPECT_EQ(popUp->indexOfSelectedItem(), 3);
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
    for (const auto& test : { Case { 2, 2, 1 }, Case { std::nullopt, 2, 1 }, Case { 1, 2, 1 }, Case { 3, 3, 2 } }) {
        // The menu opens at least as wide as the button, the selected item marked.
        std::vector<int> states;
        double width = 0;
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
    ASSERT_TRUE(objects && objects->size() == 2);
    auto box = std::dynamic_pointer_cast<Box>(objects->at(1));
    ASSERT_TRUE(box && box->subviews().size() == 3);
    EXPECT_EQ(box->title(), "Screen");
    auto popUp = std::dynamic_pointer_cast<PopUpButton>(box->subviews()[0]);
    auto slider = std::dynamic_pointer_cast<Slider>(box->subviews()[1]);
    auto well = std::dynamic_pointer_cast<ColorWell>(box->subviews()[2]);
    ASSERT_TRUE(popUp && slider && well);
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
    for (const auto& c : cases) {
        RecordingContext recorder;
        GraphicsContext::CurrentScope scope(recorder);
        box.drawRect(c.dirty);
        auto kinds = recorder.kinds();
        EXPECT_EQ(std::count(kinds.begin(), kinds.end(), RecordingContext::Kind::Text), c.drawsTitle ? 1 : 0) << c.part;
    }
}

}
