/*
 * Paints a check box and its title as vector shapes and text in the current graphics context. The
 * constructor sets the cell up as a borderless switch; drawWithFrame then reads the state,
 * highlight, enabled flag, title and font afresh on each call, so nothing is kept between
 * drawings.
 */
#include <platform/corvenna/NVCCheckBoxCell.h>
#include <platform/graphics/GraphicsContext.h>

using namespace ns;

NVCCheckBoxCell::NVCCheckBoxCell()
{
    setButtonType(ButtonType::Switch);
    setBordered(false);
}

void NVCCheckBoxCell::drawWithFrame(Rect cellFrame, View&)
{
    auto context = GraphicsContext::current();
    if (!context)
        return;
    // The control is flipped: y grows downwards.
    Rect box = makeRect(cellFrame.minX() + 0.5, cellFrame.minY() + (cellFrame.height() - BoxSize) / 2 + 0.5, BoxSize - 1, BoxSize - 1);
    bool on = state() == ControlStateValueOn;
    double dim = isEnabled() ? 1.0 : 0.4;
    // In a frame at 0,0 that is 20 high, the box spans 0.5 to 13.5 across and 3.5 to 16.5 down.
    auto path = BezierPath::roundedRect(box, 3, 3);
    context->saveGraphicsState();
    context->setAlpha(dim);
    if (on) {
        context->setFillColor(isHighlighted() ? Color::calibratedRGB(0.10, 0.36, 0.75, 1) : Color::calibratedRGB(0.16, 0.47, 0.92, 1));
        context->fillPath(path);
        BezierPath tick;
        tick.moveTo({ box.minX() + 3, box.minY() + box.height() * 0.52 });
        tick.lineTo({ box.minX() + box.width() * 0.42, box.maxY() - 3 });
        tick.lineTo({ box.maxX() - 2.5, box.minY() + 3 });
        tick.setLineWidth(2);
        context->setStrokeColor(Color::calibratedWhite(1, 1));
        context->strokePath(tick);
    } else {
        context->setFillColor(isHighlighted() ? Color::calibratedWhite(0.85, 1) : Color::calibratedWhite(1, 1));
        context->fillPath(path);
        context->setStrokeColor(Color::calibratedWhite(0.55, 1));
        context->strokePath(path);
    }
    // Ends the dimming before the title is drawn: a disabled title is already faded by its 0.35
    // alpha, and both together would leave only 0.14.
    context->restoreGraphicsState();

    if (title().empty())
        return;
    TextAttributes attributes { font(), isEnabled() ? Color::calibratedWhite(0.0, 1.0) : Color::calibratedWhite(0.0, 0.35) };
    Size text = font().sizeOfText(title());
    context->drawText(title(), { cellFrame.minX() + BoxSize + TitleGap, cellFrame.minY() + (cellFrame.height() - text.height) / 2 }, attributes);
}
