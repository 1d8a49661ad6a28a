#pragma once

#include <kit/NVYosemiteButtonCell.h>

// Red, with a white title; it gives no fill colours, so its fills are the stored ones.
// NOTE: every hook makes its colour or gradient anew; nothing is cached.
class NVRedYosemiteButtonCell : public NVYosemiteButtonCell {
    NS_MAKEABLE_OBJECT(NVRedYosemiteButtonCell, NVYosemiteButtonCell)
public:
    NVRedYosemiteButtonCell() = default;
    NV_YOSEMITE_COLOR_CELL_HOOKS
};
