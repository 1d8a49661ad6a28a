/*
 * Draws a string over an optional background, as one line centred in height or, when wrapping, as
 * lines from the top down. The setters ignore an unchanged value; otherwise they store it and ask
 * for a redraw. Properties from an interface file go through the same setters.
 */
#include <platform/graphics/GraphicsContext.h>
#include <platform/ui/InterfaceValues.h>
#include <platform/ui/TextField.h>
#include <platform/ui/TextWrapping.h>

namespace ns {

namespace {

constexpr double kTextInset = 2;

}

void TextField::drawRect(Rect)
{
    auto context = GraphicsContext::current();
    if (!context)
        return;
    // The background needs both the flag and a colour, and is drawn even when the text is empty.
    if (m_drawsBackground && m_backgroundColor) {
        context->saveGraphicsState();
        context->setFillColor(m_backgroundColor);
        context->fillRect(bounds());
        context->restoreGraphicsState();
    }
    if (m_stringValue.empty())
        return;
    TextAttributes attributes { font(), m_textColor };
    if (m_wraps) {
        double lineHeight = attributes.font.lineHeight();
        // y counts up from the bottom, so each line is placed one line height below the one
        // before: in a field 40 high with lines of 15, the first is drawn at 25 and the second at
        // 10.
        double y = bounds().height();
        // The inset is taken off both sides, so a field 100 wide wraps its text at 96.
        for (auto& line : wrappedLines(m_stringValue, attributes.font, bounds().width() - 2 * kTextInset)) {
            y -= lineHeight;
            context->drawText(line, { kTextInset, y }, attributes);
        }
        return;
    }
    Size text = attributes.font.sizeOfText(m_stringValue);
    // Text 14 high in a field 20 high is drawn at y 3.
    context->drawText(m_stringValue, { kTextInset, (bounds().height() - text.height) / 2 }, attributes);
}

void TextField::setStringValue(const std::string& text)
{
    if (text == m_stringValue)
        return;
    m_stringValue = text;
    setNeedsDisplay(true);
}

void TextField::setWraps(bool flag)
{
    if (flag == m_wraps)
        return;
    m_wraps = flag;
    setNeedsDisplay(true);
}

void TextField::setTextColor(ColorRef color)
{
    if (color == m_textColor)
        return;
    m_textColor = std::move(color);
    setNeedsDisplay(true);
}

void TextField::setBackgroundColor(ColorRef color)
{
    if (color == m_backgroundColor)
        return;
    m_backgroundColor = std::move(color);
    setNeedsDisplay(true);
}

void TextField::setDrawsBackground(bool flag)
{
    if (flag == m_drawsBackground)
        return;
    m_drawsBackground = flag;
    setNeedsDisplay(true);
}

bool TextField::setInterfaceProperty(const std::string& name, const std::string& text)
{
    if (name == "stringValue") {
        setStringValue(text);
        return true;
    }
    if (name == "textColor" || name == "backgroundColor") {
        auto color = interfaceColor(text);
        // A colour that cannot be read is refused and the present one stays.
        if (!color)
            return false;
        if (name == "textColor")
            setTextColor(*color);
        else
            setBackgroundColor(*color);
        return true;
    }
    if (name == "drawsBackground") {
        return setInterfaceValue(interfaceBool(text), [&](auto value) { setDrawsBackground(value); });
    }
    if (name == "wraps") {
        auto flag = interfaceBool(text);
        if (flag)
            setWraps(*flag);
        return flag.has_value();
    }
    return Control::setInterfaceProperty(name, text);
}

}
