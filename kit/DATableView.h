#pragma once

#include <platform/ui/TableView.h>

// A table that a click never makes first responder and that never scrolls itself to bring a row
// into view.
class DATableView : public ns::TableView {
    NS_MAKEABLE_OBJECT(DATableView, ns::TableView)
public:
    using TableView::TableView;

    bool acceptsFirstResponder() const override { return false; }
    // Tab still reaches it, so that its rows can be walked with the arrow keys.
    bool canBecomeKeyView() const override { return true; }
    void scrollRowToVisible(long) override { }
};
