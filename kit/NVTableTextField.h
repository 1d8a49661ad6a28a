#pragma once

#include <platform/ui/TextField.h>

// A text field that shows white on a dark (selected) row and its own colour on any other. The
// colour it returns to follows every setTextColor, never the white it shows for a dark row.
class NVTableTextField : public ns::TextField {
    NS_MAKEABLE_OBJECT(NVTableTextField, ns::TextField)
public:
    using TextField::TextField;

    void awakeFromNib() override;
    // Keeps the style itself: the text colour alone shows it.
    void setBackgroundStyle(ns::BackgroundStyle style) override;
    void setTextColor(ns::ColorRef color) override;

    // The last background style received, as its number.
    long backgroundStyle() const { return m_backgroundStyle; }
    ns::ColorRef originalColor() const { return m_originalColor; }
    void setOriginalColor(ns::ColorRef color);

private:
    long m_backgroundStyle = 0;
    ns::ColorRef m_originalColor;
};
