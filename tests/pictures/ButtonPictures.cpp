/*
 * Supplies pictures of custom buttons and a dimming text field in their different states. Each
 * draw function builds fresh controls, lays them out in a row or grid and passes them to
 * drawControls, which draws them through one shared container. buttonPictures only pairs these
 * functions with a name and a size, so building the list draws nothing.
 */
#include "Pictures.h"

#include <app/XSColorRadioButton.h>
#include <kit/NVBlueYosemiteButtonCell.h>
#include <kit/NVButton.h>
#include <kit/NVEnabledTextField.h>
#include <kit/NVGreenYosemiteButtonCell.h>
#include <kit/NVRedYosemiteButtonCell.h>
#include <kit/NVYosemiteButton.h>

namespace dw::pictures {

using namespace ns;

namespace {

// The controls as a window holds them: subviews of a plain view (buttons are flipped, and the
// flip comes from the superview's side).
void drawControls(GraphicsContext& context, const std::vector<std::shared_ptr<View>>& controls)
{
    // Sits at the origin, so a control's frame is also its place in the picture, and is far larger
    // than the biggest picture here, 300 by 52.
    auto container = std::make_shared<View>(makeRect(0, 0, 1000, 1000));
    for (auto& control : controls)
        container->addSubview(control);
    drawView(context, *container);
}

// One rounded button of that cell class in each of its looks: normal, pressed, disabled.
template<class CellClass>
void roundedButtons(GraphicsContext& context)
{
    std::vector<std::shared_ptr<View>> buttons;
    for (int look = 0; look < 3; ++look) {
        // The buttons start at x 12, 108 and 204. The last ends at 288, which leaves the same 12
        // point margin in a picture 300 wide.
        auto button = std::make_shared<NVYosemiteButton>(makeRect(12 + look * 96, 12, 84, 28));
        auto cell = std::make_shared<CellClass>();
        // The cell goes in before the title, awakeFromNib and the enabled state, so those calls
        // act on a button that already has the cell being pictured.
        button->setCell(cell);
        button->setTitle(look == 0 ? "Normal" : look == 1 ? "Pressed" : "Disabled");
        // Called by hand because the button is built in code and no interface file loader does it.
        button->awakeFromNib();
        // No mouse event is sent; the pressed look is set directly on the cell, which is why a
        // typed pointer to it is kept.
        cell->setMouseDown(look == 1);
        button->setEnabled(look != 2);
        buttons.push_back(button);
    }
    drawControls(context, buttons);
}

// Three preset colours, each as a swatch on, off and mixed (rows from the top).
void swatches(GraphicsContext& context)
{
    const ColorRef colors[] = { Color::deviceRGB(1.0, 0.55, 0.1, 1), Color::deviceRGB(0.2, 0.45, 0.95, 1), Color::deviceRGB(0.85, 0.15, 0.45, 1) };
    const int states[] = { ControlStateValueOn, ControlStateValueOff, ControlStateValueMixed };
    std::vector<std::shared_ptr<View>> buttons;
    for (int column = 0; column < 3; ++column) {
        for (int row = 0; row < 3; ++row) {
            // Rows sit at y 62, 36 and 10, with y growing upwards, so on is at the top, then off,
            // then mixed.
            auto button = std::make_shared<XSColorRadioButton>(makeRect(10 + column * 26, 62 - row * 26, 22, 22));
            button->setCell(std::make_shared<XSColorRadioButtonCell>());
            // Has to follow setCell, or it would change the cell that is being replaced.
            button->buttonCell()->setBordered(false);
            button->setColor(colors[column]);
            button->setState(states[row]);
            buttons.push_back(button);
        }
    }
    drawControls(context, buttons);
}

// The dimming text field enabled, then disabled.
void dimmingFields(GraphicsContext& context)
{
    std::vector<std::shared_ptr<View>> fields;
    for (int i = 0; i < 2; ++i) {
        auto field = std::make_shared<NVEnabledTextField>(makeRect(12, 40 - i * 28, 160, 20));
        field->setStringValue(i == 0 ? "Enabled text field" : "Disabled text field");
        // Set before setEnabled, so an opacity chosen by that call is not overwritten and appears
        // in the picture.
        field->setAlphaValue(1.0);
        field->setEnabled(i == 0);
        fields.push_back(field);
    }
    drawControls(context, fields);
}

void hoverButton(GraphicsContext& context)
{
    // No pointer event is sent, so the button is drawn as it stands after construction.
    auto button = std::make_shared<NVButton>(makeRect(12, 12, 100, 26));
    button->setTitle("More Info");
    drawControls(context, { button });
}

}

std::vector<Picture> buttonPictures()
{
    // The sizes follow from the frames above: the text fields reach y 60 and x 172, and 12 points
    // of margin give 184 by 72. Moving or adding a control means adjusting its entry.
    return {
        { "nvyosemitebutton-normal", { 300, 52 }, roundedButtons<NVNormalYosemiteButton> },
        { "nvyosemitebutton-blue", { 300, 52 }, roundedButtons<NVBlueYosemiteButtonCell> },
        { "nvyosemitebutton-green", { 300, 52 }, roundedButtons<NVGreenYosemiteButtonCell> },
        { "nvyosemitebutton-red", { 300, 52 }, roundedButtons<NVRedYosemiteButtonCell> },
        { "xscolorradiobutton", { 96, 94 }, swatches },
        { "nvenabledtextfield", { 184, 72 }, dimmingFields },
        { "nvbutton", { 124, 50 }, hoverButton },
    };
}

}
