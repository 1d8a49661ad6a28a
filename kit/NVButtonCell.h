#pragma once

#include <platform/ui/ButtonCell.h>

// The cell of NVButton: the platform's button cell with a hovered flag for drawing that wants a
// hover look. It draws exactly as the platform's cell.
class NVButtonCell : public ns::ButtonCell {
    NS_MAKEABLE_OBJECT(NVButtonCell, ns::ButtonCell)
public:
    NVButtonCell() = default;

    bool hovered() const { return m_hovered; }
    void setHovered(bool hovered) { m_hovered = hovered; }

private:
    bool m_hovered = false;
};
