#pragma once

#include <kit/NVYosemiteButtonCell.h>

// Green, with a white title; it gives no fill colours, so its fills are the stored ones.
// NOTE: every hook makes its colour or gradient anew; nothing is cached.
class NVGreenYosemiteButtonCell : public NVYosemiteButtonCell {
    NS_MAKEABLE_OBJECT(NVGreenYosemiteButtonCell, NVYosemiteButtonCell)
public:
    NVGreenYosemiteButtonCell() = default;
    NV_YOSEMITE_COLOR_CELL_HOOKS
};
