#pragma once

#include <platform/ui/View.h>

#include <string>

namespace ns {

// A line of text, shown as a label.
class TextField : public View {
    NS_MAKEABLE_OBJECT(TextField, View)
public:
    using View::View;

    const std::string& stringValue() const { return m_stringValue; }
    void setStringValue(const std::string& text);

    // The text at the left, centred vertically, in the system font.
    void drawRect(Rect dirtyRect) override;
    bool setInterfaceProperty(const std::string& name, const std::string& text) override;

private:
    std::string m_stringValue;
};

}
