#pragma once

#include <platform/ui/TableRowView.h>

// The row view of a list with a flat blue selection that looks the same in a focused and an
// unfocused table, in a key and a non-key window. A row that is not selected draws nothing at all,
// so whatever lies behind it shows through.
class DATableRowView : public ns::TableRowView {
    NS_MAKEABLE_OBJECT(DATableRowView, ns::TableRowView)
public:
    using TableRowView::TableRowView;

    // Fills exactly `dirtyRect` with the selection colour.
    void drawSelectionInRect(ns::Rect dirtyRect) override;
    void drawRect(ns::Rect dirtyRect) override;
};
