#include <platform/ui/TextField.h>

namespace ns {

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
