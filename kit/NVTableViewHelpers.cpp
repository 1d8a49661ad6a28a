/*
 * Reloads a table in part or whole and sets its selection by row index.
 */
#include <kit/NVTableViewHelpers.h>
#include <platform/ui/TableView.h>

void nv_reloadCurrentRow(ns::TableView& table)
{
    long row = table.selectedRow();
    // The table answers -1 for no selection, which the cast would turn into a huge row index.
    if (row != -1)
        nv_reloadRow(table, static_cast<std::size_t>(row));
}

void nv_reloadRow(ns::TableView& table, std::size_t row)
{
    ns::IndexSet columns;
    for (std::size_t c = 0; c < table.tableColumns().size(); ++c)
        columns.insert(c);
    table.reloadDataForRowIndexes({ row }, columns);
}

void nv_selectFirstRow(ns::TableView& table)
{
    table.selectRowIndexes({ 0 }, false);
}

void nv_reloadDataMaintainingSelection(ns::TableView& table)
{
    // Read before the reload, which may change the selection. Indexes are restored, not contents:
    // row 3 is selected again even if it now holds other data.
    ns::IndexSet selected = table.selectedRowIndexes();
    table.reloadData();
    table.selectRowIndexes(selected, false);
}

void nv_reloadDataAndSelectFirstRow(ns::TableView& table)
{
    table.reloadData();
    nv_selectFirstRow(table);
}
