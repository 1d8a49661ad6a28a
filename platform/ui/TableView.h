#pragma once

#include <platform/graphics/Color.h>
#include <platform/ui/TableColumn.h>
#include <platform/ui/TableRowView.h>
#include <platform/ui/View.h>

#include <cstddef>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace ns {

class ClipView;
class TableView;

using IndexSet = std::set<std::size_t>;

// Where a table's rows come from.
class TableViewDataSource {
public:
    virtual ~TableViewDataSource();
    virtual long numberOfRowsInTableView(TableView&) = 0;
};

// What a table asks and tells its delegate. The defaults are the table's own behaviour.
class TableViewDelegate {
public:
    virtual ~TableViewDelegate();
    // None: a plain TableRowView.
    virtual std::shared_ptr<TableRowView> rowViewForRow(TableView&, long row);
    // None: the row has no view in that column.
    virtual std::shared_ptr<View> viewForTableColumn(TableView&, const std::shared_ptr<TableColumn>& column, long row);
    // Asked before a click selects a row; a selection made by code is not asked about.
    virtual bool shouldSelectRow(TableView&, long row);
    // After every change of the selected rows.
    virtual void tableViewSelectionDidChange(TableView&) { }
};

// A list of rows in columns, each row a row view holding one cell view per column, which the
// delegate gives. Rows are rowHeight points high, top down (the table is flipped), and the table is
// as high as its rows, or as its clip view when that is higher. Its data source and delegate are
// not owned. Row views are made anew by reloadData; cell views are made by the delegate, usually
// with makeViewWithIdentifier from the interface file registered for a column's identifier.
class TableView : public View {
    NS_MAKEABLE_OBJECT(TableView, View)
public:
    using View::View;

    bool isFlipped() const override { return true; }

    std::shared_ptr<TableViewDataSource> dataSource() const { return m_dataSource.lock(); }
    void setDataSource(const std::shared_ptr<TableViewDataSource>& dataSource) { m_dataSource = dataSource; }
    std::shared_ptr<TableViewDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(const std::shared_ptr<TableViewDelegate>& delegate) { m_delegate = delegate; }

    const std::vector<std::shared_ptr<TableColumn>>& tableColumns() const { return m_columns; }
    void addTableColumn(const std::shared_ptr<TableColumn>& column);
    std::shared_ptr<TableColumn> tableColumnWithIdentifier(const std::string& identifier) const;
    // In the table's coordinates; the zero rectangle for a column or row that does not exist.
    Rect rectOfColumn(long column) const;
    Rect rectOfRow(long row) const;
    // The row under a point of the table's coordinates, or -1.
    long rowAtPoint(Point point) const;

    double rowHeight() const { return m_rowHeight; }
    void setRowHeight(double height);
    // The table's background, under rows that draw none of their own; none lets what lies behind show.
    ColorRef backgroundColor() const { return m_backgroundColor; }
    void setBackgroundColor(ColorRef color);

    // The number of rows the data source gave at the last reload.
    long numberOfRows() const { return static_cast<long>(m_rows.size()); }
    // Asks the data source for the rows and the delegate for new row and cell views. Selected rows
    // that no longer exist leave the selection (which the delegate is told of).
    virtual void reloadData();
    // New cell views from the delegate for those rows in those columns; indexes out of the table are
    // passed over.
    virtual void reloadDataForRowIndexes(const IndexSet& rows, const IndexSet& columns);
    std::shared_ptr<TableRowView> rowViewAtRow(long row) const;
    std::shared_ptr<View> viewAtColumn(long column, long row) const;

    // A new view from the interface file registered for `identifier`: the first view at the top of
    // the file, loaded with `owner` as the file's owner. None (and a log line) when no file is
    // registered or it gives no view.
    std::shared_ptr<View> makeViewWithIdentifier(const std::string& identifier, const std::shared_ptr<Object>& owner);
    void registerNibNamed(const std::string& nibName, const std::string& identifier);

    // The selection: exactly `indexes`, or those added to the rows already selected. Rows past the
    // end are left out. The delegate is told when the selected rows changed.
    virtual void selectRowIndexes(const IndexSet& indexes, bool byExtendingSelection);
    void deselectAll();
    const IndexSet& selectedRowIndexes() const { return m_selection; }
    // The row selected last, or -1.
    long selectedRow() const;

    // YES: a click makes the table its window's first responder.
    bool acceptsFirstResponder() const override { return true; }
    // Scrolls the clip view around the table just enough to show the whole row.
    virtual void scrollRowToVisible(long row);

    // A click on a row selects it alone, when the delegate agrees, and brings it into view.
    void mouseDown(const Event&) override;
    // The up and down arrows select the row above or below the selected one (the first or the
    // last when none is), when the delegate agrees.
    void keyDown(const Event&) override;
    void drawRect(Rect dirtyRect) override;
    void resizeWithOldSuperviewSize(Size oldSize) override;
    void viewDidMoveToSuperview() override;

    // rowHeight, backgroundColor, tableColumns (identifiers separated by spaces, each a new column)
    // and cellViewNibs ("IDENTIFIER:NIBNAME" pairs separated by spaces); dataSource and delegate by
    // reference.
    bool setInterfaceProperty(const std::string& name, const std::string& text) override;
    bool setInterfaceReference(const std::string& name, const std::shared_ptr<Object>& object) override;
    // Loads the rows when the file connected a data source.
    void awakeFromNib() override;

private:
    struct Row {
        std::shared_ptr<TableRowView> rowView;
        std::vector<std::shared_ptr<View>> cellViews;
    };

    std::shared_ptr<ClipView> enclosingClipView() const;
    // Sizes the table to its rows and its clip view, and places the row and cell views.
    void tile();
    Rect cellFrame(long column) const;
    void placeCellView(Row& row, std::size_t column, long index);
    void applySelection(IndexSet selection, long lastSelected);
    // A row the user picks: selected alone, when the delegate agrees, and brought into view.
    void userSelectRow(long row);

    std::weak_ptr<TableViewDataSource> m_dataSource;
    std::weak_ptr<TableViewDelegate> m_delegate;
    std::vector<std::shared_ptr<TableColumn>> m_columns;
    std::vector<Row> m_rows;
    std::map<std::string, std::string> m_nibs;
    IndexSet m_selection;
    long m_selectedRow = -1;
    double m_rowHeight = 17;
    ColorRef m_backgroundColor = Color::calibratedWhite(1, 1);
};

}
