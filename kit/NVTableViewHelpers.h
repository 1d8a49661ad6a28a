#pragma once

#include <cstddef>

namespace ns {
class TableView;
}

// Additions to tables: reloading the selected row or one row in every column, and selecting the
// first row, also after a reload. Row indexes are passed on unchecked.

// Nothing when no row is selected.
void nv_reloadCurrentRow(ns::TableView&);
void nv_reloadRow(ns::TableView&, std::size_t row);
// Row 0 alone.
void nv_selectFirstRow(ns::TableView&);
// Afterwards exactly the rows selected before are selected.
void nv_reloadDataMaintainingSelection(ns::TableView&);
void nv_reloadDataAndSelectFirstRow(ns::TableView&);
