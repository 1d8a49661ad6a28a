#pragma once

#include <platform/ui/TextField.h>

// A text field that dims itself by 0.5 of opacity while disabled. The opacity it returns to is
// the one it was last given (or had when its interface file was loaded); the dimmed value is
// worked out from it each time, so disabling twice dims once.
class NVEnabledTextField : public ns::TextField {
    NS_MAKEABLE_OBJECT(NVEnabledTextField, ns::TextField)
public:
    NVEnabledTextField() = default;
    explicit NVEnabledTextField(ns::Rect frame) : TextField(frame) { }

    void awakeFromNib() override;
    void setEnabled(bool flag) override;
    void setAlphaValue(double alpha) override;

    double originalAlphaValue() const { return m_originalAlphaValue; }
    void setOriginalAlphaValue(double alpha) { m_originalAlphaValue = alpha; }

private:
    double m_originalAlphaValue = 0;
};
