/*
 * Holds the state, title, font and flags that a control shows, and draws the title. The setters
 * share one pattern: return when nothing changes, otherwise store the value and ask the control
 * view for a redraw. Interface attributes go through the same setters, so they get the same
 * normalising and redraws.
 */
#include <platform/graphics/GraphicsContext.h>
#include <platform/ui/Cell.h>
#include <platform/ui/InterfaceValues.h>
#include <platform/ui/View.h>

namespace ns {

void Cell::controlViewNeedsDisplay() const
{
    // A cell whose view is gone or was not set yet keeps the new value and skips the redraw.
    if (auto view = controlView())
        view->setNeedsDisplay(true);
}

void Cell::setState(int state)
{
    // Anything but -1 and 0 becomes on, so 5 and -3 both give 1. This comes before the comparison,
    // so setting 5 on a cell that is already on causes no redraw.
    if (state != ControlStateValueMixed && state != ControlStateValueOff)
        state = ControlStateValueOn;
    if (state == m_state)
        return;
    m_state = state;
    controlViewNeedsDisplay();
}

void Cell::setEnabled(bool flag)
{
    if (flag == m_enabled)
        return;
    m_enabled = flag;
    controlViewNeedsDisplay();
}

void Cell::setHighlighted(bool flag)
{
    if (flag == m_highlighted)
        return;
    m_highlighted = flag;
    controlViewNeedsDisplay();
}

void Cell::setTitle(const std::string& title)
{
    if (title == m_title)
        return;
    m_title = title;
    controlViewNeedsDisplay();
}

void Cell::setFont(const Font& font)
{
    if (font == m_font)
        return;
    m_font = font;
    controlViewNeedsDisplay();
}

void Cell::setBackgroundStyle(BackgroundStyle style)
{
    if (style == m_backgroundStyle)
        return;
    m_backgroundStyle = style;
    controlViewNeedsDisplay();
}

void Cell::drawWithFrame(Rect cellFrame, View& view)
{
    // A virtual call: a subclass that replaces only the interior is still drawn from here.
    drawInteriorWithFrame(cellFrame, view);
}

void Cell::drawInteriorWithFrame(Rect cellFrame, View&)
{
    auto context = GraphicsContext::current();
    if (!context || m_title.empty())
        return;
    TextAttributes attributes { m_font, {} };
    Size text = m_font.sizeOfText(m_title);
    // Two units from the left edge; a text 16 high in a cell 22 high starts 3 below minY.
    context->drawText(m_title, { cellFrame.minX() + 2, cellFrame.minY() + (cellFrame.height() - text.height) / 2 }, attributes);
}

bool Cell::setInterfaceProperty(const std::string& name, const std::string& text)
{
    if (name == "title") {
        setTitle(text);
        return true;
    }
    if (name == "state") {
        if (text == "on" || text == "off" || text == "mixed") {
            setState(text == "on" ? ControlStateValueOn : text == "off" ? ControlStateValueOff : ControlStateValueMixed);
            return true;
        }
        // Numbers are cut towards zero before setState sees them: 0.9 becomes 0, off, while 2 ends
        // as on.
        return setInterfaceValue(interfaceNumber(text), [&](double value) { setState(static_cast<int>(value)); });
    }
    if (name == "enabled") {
        return setInterfaceValue(interfaceBool(text), [&](auto value) { setEnabled(value); });
    }
    if (name == "fontSize" || name == "boldFontSize") {
        auto size = interfaceNumber(text);
        // A size that is not a positive number is refused and the font stays.
        if (!size || *size <= 0)
            return false;
        // Either attribute replaces the whole font, so when both are given the later one wins.
        setFont(name == "fontSize" ? Font::systemFontOfSize(*size) : Font::boldSystemFontOfSize(*size));
        return true;
    }
    if (name == "backgroundStyle") {
        auto number = interfaceNumber(text);
        // Keeps the cast within the enumerators 0 to 3. The test is on the uncut number: 2.7
        // passes and becomes 2, 3.5 is refused.
        if (!number || *number < 0 || *number > 3)
            return false;
        setBackgroundStyle(static_cast<BackgroundStyle>(static_cast<int>(*number)));
        return true;
    }
    return InterfaceObject::setInterfaceProperty(name, text);
}

}
