#pragma once

#include <kit/NVYosemiteButtonCell.h>

// White with a grey outline and a dark title; while pressed, the blue button's idle look.
// NOTE: every hook makes its colour or gradient anew; nothing is cached.
class NVNormalYosemiteButton : public NVYosemiteButtonCell {
    NS_MAKEABLE_OBJECT(NVNormalYosemiteButton, NVYosemiteButtonCell)
public:
    NVNormalYosemiteButton() = default;

    ns::ColorRef titleColor() const override;
    ns::ColorRef titleColorPressed() const override;
    ns::ColorRef strokeColor() const override;
    ns::ColorRef backgroundColor() const override;
    ns::ColorRef strokeColorPressed() const override;
    ns::ColorRef backgroundColorPressed() const override;
    ns::GradientRef backgroundGradientPressed() const override;
};
