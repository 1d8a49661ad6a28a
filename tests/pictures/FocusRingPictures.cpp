/*
 * Draws a single strip of controls, each showing its focus ring. All controls are built first with
 * just a size and a state. The loop then gives each a window of its own, makes that window key,
 * focuses the control, draws the content view and orders the window out, while x carries the
 * position along the strip.
 */
#include "Pictures.h"

#include <app/XSColorRadioButton.h>
#include <app/XSColorRadioButtonCell.h>
#include <kit/DDSwitchView.h>

#include <platform/foundation/Calendar.h>
#include <platform/ui/Window.h>
#include <platform/ui/Button.h>
#include <platform/ui/ColorWell.h>
#include <platform/ui/DatePicker.h>
#include <platform/ui/PopUpButton.h>
#include <platform/ui/Slider.h>
#include <platform/ui/TableView.h>

namespace dw::pictures {

using namespace ns;

namespace {

// Each kind of control focused in a key window of its own, drawn as that window draws it (the
// ring belongs to the control's superview), side by side.
void focusRings(GraphicsContext& context)
{
    // Origins are left at zero here because the loop places each control; only the sizes matter.
    auto button = std::make_shared<Button>(makeRect(0, 0, 90, 28));
    button->setTitle("Continue");
    auto checkBox = std::make_shared<Button>(makeRect(0, 0, 110, 20));
    checkBox->setButtonType(ButtonType::Switch);
    checkBox->setTitle("At login");
    checkBox->setState(1);
    auto swatch = std::make_shared<XSColorRadioButton>(makeRect(0, 0, 26, 26));
    swatch->setCell(std::make_shared<XSColorRadioButtonCell>());
    swatch->buttonCell()->setBordered(false);
    swatch->setColor(Color::deviceRGB(0.2, 0.45, 0.95, 1));
    swatch->setState(1);
    auto toggle = std::make_shared<DDSwitchView>(makeRect(0, 0, 60, 28));
    toggle->awakeFromNib();
    auto slider = std::make_shared<Slider>(makeRect(0, 0, 140, 26));
    slider->setDoubleValue(0.4);
    auto picker = std::make_shared<DatePicker>(makeRect(0, 0, 100, 24));
    picker->setDateValue(Calendar::current().dateFrom(2026, 3, 2, 21, 30, 0));
    auto well = std::make_shared<ColorWell>(makeRect(0, 0, 44, 26));
    well->setColor(Color::deviceRGB(0.95, 0.5, 0.15, 1));
    auto popUp = std::make_shared<PopUpButton>(makeRect(0, 0, 150, 26));
    popUp->addItemWithTitle("All Screens");
    popUp->selectItemAtIndex(0);
    auto list = std::make_shared<TableView>(makeRect(0, 0, 80, 40));

    // The order of this array is the order from left to right in the picture.
    const std::shared_ptr<View> controls[] = { button, checkBox, swatch, toggle, slider, picker, well, popUp, list };
    double x = 8;
    for (auto& control : controls) {
        Size size = control->frame().size;
        auto window = Window::make(makeRect(0, 0, size.width + 12, 56), WindowStyleMaskTitled | WindowStyleMaskFullSizeContentView,
            BackingStoreType::Buffered, false);
        auto content = window->contentView();
        // Moving the content view to x places it within the strip. It is 12 points wider than its
        // control, leaving 6 on either side for the ring.
        content->setFrame(makeRect(x, 0, size.width + 12, 56));
        // Centres the control in the 56 point height: a button 28 tall gets y 14.
        control->setFrameOrigin({ 6, (56 - size.height) / 2 });
        content->addSubview(control);
        // The control is already in the window at this point, as focusing it requires, and both
        // steps must precede drawing for the ring to appear.
        window->makeKeyAndOrderFront();
        window->makeFirstResponder(control);
        drawView(context, *content);
        window->orderOut();
        x += size.width + 20;
    }
}

}

std::vector<Picture> focusRingPictures()
{
    // The nine controls are 800 points wide in all. With 20 added for each and the initial 8, x
    // ends at 988, so the strip fits in 1000.
    return { { "focus-ring", { 1000, 56 }, focusRings } };
}

}
