#pragma once

#include <platform/ui/Cell.h>

namespace ns {

// The cell of a control that sends actions. The target and action stay with the control, so a
// cell can be replaced (by an interface file's cell class) without losing them.
class ActionCell : public Cell {
    NS_MAKEABLE_OBJECT(ActionCell, Cell)
public:
    ActionCell() = default;
};

}
