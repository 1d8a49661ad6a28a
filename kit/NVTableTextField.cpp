/*
 * Keeps the field's own colour apart from the one on show, so the white of an emphasized row can
 * be undone by the next style. Loading takes the first original colour, and later colour changes
 * replace it.
 */
#include <kit/NVTableTextField.h>
#include <platform/ui/MapTable.h>

void NVTableTextField::awakeFromNib()
{
    TextField::awakeFromNib();
    setOriginalColor(textColor());
}

void NVTableTextField::setBackgroundStyle(ns::BackgroundStyle style)
{
    m_backgroundStyle = static_cast<long>(style);
    static const ns::ColorRef white = ns::Color::calibratedWhite(1, 1);
    // NOTE: through the base's setter, so that the white never becomes the original colour.
    TextField::setTextColor(m_backgroundStyle == static_cast<long>(ns::BackgroundStyle::Emphasized) ? white : m_originalColor);
}

void NVTableTextField::setTextColor(ns::ColorRef color)
{
    TextField::setTextColor(color);
    setOriginalColor(color);
}

void NVTableTextField::setOriginalColor(ns::ColorRef color)
{
    // No colour is stored as none, since there is nothing to copy.
    m_originalColor = color ? ns::copyColor(*color) : nullptr;
}
