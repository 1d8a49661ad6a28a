/*
 * Draws a button's bezel with its title on top and reads the button's own attributes from
 * interface text. Both drawing steps use the current graphics context and do nothing without one.
 * Setters that affect the look ask the control view for a redraw, and attributes unknown here go
 * on to ActionCell.
 */
#include <platform/graphics/GraphicsContext.h>
#include <platform/ui/ButtonCell.h>
#include <platform/ui/InterfaceValues.h>
#include <platform/ui/View.h>

namespace ns {

namespace {

constexpr double kBezelRadius = 4;

}

void ButtonCell::setBordered(bool flag)
{
    if (flag == m_bordered)
        return;
    m_bordered = flag;
    controlViewNeedsDisplay();
}

void ButtonCell::setBackgroundColor(ColorRef color)
{
    // No comparison with the old colour, so each call asks for a redraw.
    m_backgroundColor = std::move(color);
    controlViewNeedsDisplay();
}

void ButtonCell::drawWithFrame(Rect cellFrame, View& view)
{
    if (m_bordered)
        drawBezelWithFrame(cellFrame, view);
    drawInteriorWithFrame(cellFrame, view);
}

void ButtonCell::drawBezelWithFrame(Rect frame, View&)
{
    auto context = GraphicsContext::current();
    if (!context)
        return;
    // Half a unit in on each side: a frame from 0 to 100 gives a path from 0.5 to 99.5, so a line
    // one unit wide stays inside the frame.
    auto path = BezierPath::roundedRect(insetRect(frame, 0.5, 0.5), kBezelRadius, kBezelRadius);
    // Asked through the virtual getter, so a subclass can supply the fill without replacing the
    // drawing.
    auto fill = backgroundColor();
    if (!fill)
        fill = Color::calibratedWhite(1.0, 1.0);
    // Saved and restored so that the bezel's colours do not reach the interior, which is drawn
    // next in the same context.
    context->saveGraphicsState();
    // The pressed grey replaces a custom background colour as well.
    context->setFillColor(isHighlighted() ? Color::calibratedWhite(0.8, 1.0) : fill);
    context->fillPath(path);
    context->setStrokeColor(Color::calibratedWhite(0.7, 1.0));
    context->strokePath(path);
    context->restoreGraphicsState();
}

void ButtonCell::drawInteriorWithFrame(Rect cellFrame, View&)
{
    auto context = GraphicsContext::current();
    if (!context || title().empty())
        return;
    TextAttributes attributes { font(), isEnabled() ? Color::calibratedWhite(0.0, 1.0) : Color::calibratedWhite(0.0, 0.35) };
    Size text = font().sizeOfText(title());
    // In a cell 100 wide, a title 40 wide starts 30 from the left. A title wider than the cell
    // gives a negative offset and overhangs equally on both sides.
    context->drawText(title(), { cellFrame.minX() + (cellFrame.width() - text.width) / 2, cellFrame.minY() + (cellFrame.height() - text.height) / 2 }, attributes);
}

bool ButtonCell::setInterfaceProperty(const std::string& name, const std::string& text)
{
    if (name == "bordered") {
        return setInterfaceValue(interfaceBool(text), [&](auto value) { setBordered(value); });
    }
    if (name == "backgroundColor") {
        return setInterfaceValue(interfaceColor(text), [&](auto value) { setBackgroundColor(value); });
    }
    if (name == "buttonType") {
        static const std::pair<const char*, ButtonType> types[] = {
            { "momentaryPushIn", ButtonType::MomentaryPushIn },
            { "pushOnPushOff", ButtonType::PushOnPushOff },
            { "switch", ButtonType::Switch },
            { "radio", ButtonType::Radio },
        };
        // Names must match exactly, case included; an unknown one answers false and leaves the
        // type as it was.
        for (auto& [typeName, type] : types) {
            if (text == typeName) {
                setButtonType(type);
                return true;
            }
        }
        return false;
    }
    return ActionCell::setInterfaceProperty(name, text);
}

}
