#pragma once

#include <kit/NVNormalYosemiteButton.h>

// Blue, with a white title; its white fills are the normal button's.
// NOTE: every hook makes its colour or gradient anew; nothing is cached.
class NVBlueYosemiteButtonCell : public NVNormalYosemiteButton {
    NS_MAKEABLE_OBJECT(NVBlueYosemiteButtonCell, NVNormalYosemiteButton)
public:
    NVBlueYosemiteButtonCell() = default;
    NV_YOSEMITE_COLOR_CELL_HOOKS
};
