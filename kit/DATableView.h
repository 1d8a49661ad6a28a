#pragma once

#include <platform/ui/TableView.h>

// A table that never takes keyboard focus and never scrolls itself to bring a row into view.
class DATableView : public ns::TableView {
    NS_MAKEABLE_OBJECT(DATableView, ns::TableView)
public:
    using TableView::TableView;

    bool acceptsFirstResponder() const override { return false; }
    void scrollRowToVisible(long) override { }
};
