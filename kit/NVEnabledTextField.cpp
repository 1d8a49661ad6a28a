#include <kit/NVEnabledTextField.h>

#include <cmath>

void NVEnabledTextField::awakeFromNib()
{
    TextField::awakeFromNib();
    m_originalAlphaValue = alphaValue();
}

void NVEnabledTextField::setEnabled(bool flag)
{
    TextField::setEnabled(flag);
    // NOTE: the base's setter, so the dimmed value never becomes the remembered one. Below 0.5 the
    // view's own clamping keeps the shown opacity at 0.
    TextField::setAlphaValue(flag ? m_originalAlphaValue : m_originalAlphaValue - 0.5);
}

void NVEnabledTextField::setAlphaValue(double alpha)
{
    // The view ignores a value that is not a number; so is it not remembered.
    if (std::isnan(alpha))
        return;
    TextField::setAlphaValue(alpha);
    m_originalAlphaValue = alpha;
}
