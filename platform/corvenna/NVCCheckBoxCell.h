#pragma once

#include <platform/ui/ButtonCell.h>

// The welcome window's check box: a small box, ticked while on, with the title to its right.
class NVCCheckBoxCell final : public ns::ButtonCell {
    NS_MAKEABLE_OBJECT(NVCCheckBoxCell, ns::ButtonCell)
public:
    NVCCheckBoxCell();

    static constexpr double BoxSize = 14;
    static constexpr double TitleGap = 6;

    void drawWithFrame(ns::Rect cellFrame, ns::View& controlView) override;
};
