#pragma once

#include <platform/graphics/Color.h>
#include <platform/ui/Control.h>

#include <string>

namespace ns {

// A line of text: a label, or a field with a background. It draws its text at the left, centred
// vertically, in its font and text colour. The background style is kept for those who draw it
// (a table's cell view sets it on a selected row); the field itself draws the same on every style.
class TextField : public Control {
    NS_MAKEABLE_OBJECT(TextField, Control)
public:
    TextField() = default;
    explicit TextField(Rect frame) : Control(frame) { }

    const std::string& stringValue() const { return m_stringValue; }
    void setStringValue(const std::string& text);
    // Black until set; none draws the text black too.
    ColorRef textColor() const { return m_textColor; }
    virtual void setTextColor(ColorRef);
    // Drawn over the bounds only while drawsBackground is YES.
    ColorRef backgroundColor() const { return m_backgroundColor; }
    void setBackgroundColor(ColorRef);
    bool drawsBackground() const { return m_drawsBackground; }
    void setDrawsBackground(bool);
    // A wrapping field breaks its text into lines that fit its width, drawn from its top.
    bool wraps() const { return m_wraps; }
    void setWraps(bool);
    BackgroundStyle backgroundStyle() const { return cell()->backgroundStyle(); }
    virtual void setBackgroundStyle(BackgroundStyle style) { cell()->setBackgroundStyle(style); }

    void drawRect(Rect dirtyRect) override;
    // It shows, it takes no focus.
    bool acceptsFirstResponder() const override { return false; }
    bool setInterfaceProperty(const std::string& name, const std::string& text) override;

private:
    std::string m_stringValue;
    ColorRef m_textColor = Color::calibratedWhite(0.0, 1.0);
    ColorRef m_backgroundColor;
    bool m_drawsBackground = false;
    bool m_wraps = false;
};

}
