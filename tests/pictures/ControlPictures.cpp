/*
 * Supplies pictures of the platform's standard controls, with their states side by side. Most draw
 * functions build controls with make, give them a value and pass them to row, which draws each one
 * at its own frame without a common parent. The focused date picker needs a window as well, and
 * the active colour well has to be deactivated after drawing. controlPictures ties each function
 * to a name and a picture size that fits its frames.
 */
#include "Pictures.h"

#include <platform/foundation/Calendar.h>
#include <platform/ui/Window.h>
#include <platform/ui/Box.h>
#include <platform/ui/ColorWell.h>
#include <platform/ui/DatePicker.h>
#include <platform/ui/Menu.h>
#include <platform/ui/MenuItem.h>
#include <platform/ui/PopUpButton.h>
#include <platform/ui/Slider.h>
#include <platform/ui/TextField.h>

namespace dw::pictures {

using namespace ns;

namespace {

// Controls side by side, one per state, each drawn as its window would draw it.
void row(GraphicsContext& context, const std::vector<std::shared_ptr<View>>& views)
{
    for (auto& view : views)
        drawView(context, *view);
}

// Works for types that can be built from a frame alone and have setEnabled.
template<class C>
std::shared_ptr<C> make(Rect frame, bool enabled = true)
{
    auto control = std::make_shared<C>(frame);
    control->setEnabled(enabled);
    return control;
}

void sliders(GraphicsContext& context)
{
    // Three sliders 140 wide start at x 10, 170 and 330, so the last ends at 470 in a picture 480
    // wide.
    auto low = make<Slider>(makeRect(10, 10, 140, 22));
    low->setDoubleValue(0.3);
    auto full = make<Slider>(makeRect(170, 10, 140, 22));
    full->setDoubleValue(1);
    auto disabled = make<Slider>(makeRect(330, 10, 140, 22), false);
    disabled->setDoubleValue(0.6);
    row(context, { low, full, disabled });
}

void datePickers(GraphicsContext& context)
{
    // A fixed date and time, so the picture does not change with the clock.
    Date evening = Calendar::current().dateFrom(2026, 3, 2, 20, 30, 0);
    auto plain = make<DatePicker>(makeRect(10, 10, 110, 22));
    plain->setDateValue(evening);
    // Editing: the picker is its window's first responder, the minute selected.
    auto window = Window::make(makeRect(0, 0, 200, 60), WindowStyleMaskBorderless, BackingStoreType::Buffered, false);
    auto editing = make<DatePicker>(makeRect(140, 10, 110, 22));
    editing->setDateValue(Calendar::current().dateFrom(2026, 3, 2, 7, 5, 0));
    // The picker must be in the window before it can become first responder, and the minute is
    // selected only once it has focus. The window stays alive until the function returns, so the
    // focus still holds while row draws.
    window->contentView()->addSubview(editing);
    window->makeFirstResponder(editing);
    editing->selectField(DatePicker::Field::Minute);
    auto disabled = make<DatePicker>(makeRect(270, 10, 110, 22), false);
    disabled->setDateValue(evening);
    row(context, { plain, editing, disabled });
}

void colorWells(GraphicsContext& context)
{
    auto plain = make<ColorWell>(makeRect(10, 10, 50, 26));
    plain->setColor(Color::deviceRGB(0.2, 0.45, 0.95, 1));
    auto active = make<ColorWell>(makeRect(80, 10, 50, 26));
    active->setColor(Color::deviceRGB(0.95, 0.5, 0.15, 1));
    active->activate(true);
    auto disabled = make<ColorWell>(makeRect(150, 10, 50, 26), false);
    disabled->setColor(Color::deviceRGB(0.2, 0.45, 0.95, 1));
    row(context, { plain, active, disabled });
    // Undone only after drawing, so the picture shows the active look and the well is not left
    // active for whatever is drawn next.
    active->deactivate();
}

std::shared_ptr<PopUpButton> screenChooser(Rect frame, bool enabled, long selected)
{
    auto popUp = make<PopUpButton>(frame, enabled);
    // A separator takes up an index like any other item, so a selected value of 2 means "Built-in
    // Display" and 3 means "Screen 2".
    for (auto title : { "All Screens", "", "Built-in Display", "Screen 2" }) {
        if (*title)
            popUp->menu()->addItem(title, "", "");
        else
            popUp->menu()->addItem(MenuItem::separatorItem());
    }
    // Comes after the loop because the index refers to items already in the menu.
    popUp->selectItemAtIndex(selected);
    return popUp;
}

void popUpButtons(GraphicsContext& context)
{
    row(context, { screenChooser(makeRect(10, 10, 170, 24), true, 0), screenChooser(makeRect(200, 10, 170, 24), true, 2),
                     screenChooser(makeRect(390, 10, 170, 24), false, 3) });
}

void boxes(GraphicsContext& context)
{
    auto titled = std::make_shared<Box>(makeRect(10, 10, 220, 90));
    titled->setTitle("Screen");
    // Frames of views inside a box are relative to the box, not to the picture.
    titled->addSubview(screenChooser(makeRect(12, 14, 190, 24), true, 0));
    auto label = std::make_shared<TextField>(makeRect(12, 44, 190, 20));
    label->setStringValue("Tint this screen:");
    titled->addSubview(label);
    auto plain = std::make_shared<Box>(makeRect(250, 10, 160, 90));
    // This box gets no title, which shows the untitled look beside the titled one.
    plain->addSubview(make<Slider>(makeRect(10, 34, 140, 22)));
    row(context, { titled, plain });
}

void wrappingText(GraphicsContext& context)
{
    auto label = std::make_shared<TextField>(makeRect(10, 10, 220, 70));
    // The sentence is too long for one line of 220 points, so the picture depends on this setting
    // to show several lines.
    label->setWraps(true);
    label->setStringValue("Dusk Warden lays a soft tint over your screens. Its icon lives in the tray at the top of the screen.");
    drawView(context, *label);
}

}

std::vector<Picture> controlPictures()
{
    // Widths include the margin after the last control: the third pop-up button ends at 390 + 170
    // = 560, and 10 more gives 570.
    return {
        { "slider", { 480, 42 }, sliders },
        { "datepicker", { 390, 42 }, datePickers },
        { "colorwell", { 210, 46 }, colorWells },
        { "popupbutton", { 570, 44 }, popUpButtons },
        { "box", { 420, 110 }, boxes },
        { "textfield-wrapping", { 240, 90 }, wrappingText },
    };
}

}
