#include <platform/graphics/GraphicsContext.h>
#include <platform/ui/TextField.h>

namespace ns {

namespace {

constexpr double kTextInset = 2;

}

void TextField::drawRect(Rect)
{
    auto context = GraphicsContext::current();
    if (!context || m_stringValue.empty())
        return;
    TextAttributes attributes;
    Size text = attributes.font.sizeOfText(m_stringValue);
    context->drawText(m_stringValue, { kTextInset, (bounds().height() - text.height) / 2 }, attributes);
}

void TextField::setStringValue(const std::string& text)
{
    if (text == m_stringValue)
        return;
    m_stringValue = text;
    setNeedsDisplay(true);
}

bool TextField::setInterfaceProperty(const std::string& name, const std::string& text)
{
    if (name == "stringValue") {
        setStringValue(text);
        return true;
    }
    return View::setInterfaceProperty(name, text);
}

}
