/*
 * Builds and lays out a list of rows from a data source and a delegate, and tracks which rows are
 * selected. reloadData makes the row and cell views, and tile sizes the table and places the views
 * that exist. Every change of the selection ends in applySelection, which updates the row views
 * before it tells the delegate. Clicks and arrow keys get there through userSelectRow, where the
 * delegate may refuse. Columns belong in place before reloadData, since it gives each row one cell
 * slot per column known at that time.
 */
#include <platform/foundation/Log.h>
#include <platform/ui/Window.h>
#include <platform/graphics/GraphicsContext.h>
#include <platform/ui/ClipView.h>
#include <platform/ui/Event.h>
#include <platform/ui/InterfaceFile.h>
#include <platform/ui/InterfaceValues.h>
#include <platform/ui/KeyCode.h>
#include <platform/ui/TableView.h>

#include <algorithm>
#include <cmath>
#include <sstream>

namespace ns {

TableViewDataSource::~TableViewDataSource() = default;
TableViewDelegate::~TableViewDelegate() = default;

std::shared_ptr<TableRowView> TableViewDelegate::rowViewForRow(TableView&, long)
{
    return nullptr;
}

std::shared_ptr<View> TableViewDelegate::viewForTableColumn(TableView&, const std::shared_ptr<TableColumn>&, long)
{
    return nullptr;
}

bool TableViewDelegate::shouldSelectRow(TableView&, long)
{
    return true;
}

void TableView::addTableColumn(const std::shared_ptr<TableColumn>& column)
{
    // Duplicates are found by pointer, not by identifier: two column objects with the same
    // identifier both go in, and tableColumnWithIdentifier then gives the first.
    if (!column || std::find(m_columns.begin(), m_columns.end(), column) != m_columns.end())
        return;
    m_columns.push_back(column);
    tile();
}

std::shared_ptr<TableColumn> TableView::tableColumnWithIdentifier(const std::string& identifier) const
{
    auto it = std::find_if(m_columns.begin(), m_columns.end(), [&](auto& column) { return column->identifier() == identifier; });
    return it == m_columns.end() ? nullptr : *it;
}

Rect TableView::rectOfColumn(long column) const
{
    if (column < 0 || column >= static_cast<long>(m_columns.size()))
        return zeroRect();
    double x = 0;
    for (long i = 0; i < column; ++i)
        x += m_columns[i]->width();
    double width = m_columns[column]->width();
    // The last column stretches to the table's right edge but never shrinks below its own width.
    // With widths 50 and 0 in a table 200 wide, column 1 starts at x 50 and is 150 wide.
    if (column + 1 == static_cast<long>(m_columns.size()))
        width = std::max(width, frame().width() - x);
    return makeRect(x, 0, width, frame().height());
}

Rect TableView::rectOfRow(long row) const
{
    if (row < 0 || row >= numberOfRows())
        return zeroRect();
    return makeRect(0, row * m_rowHeight, frame().width(), m_rowHeight);
}

long TableView::rowAtPoint(Point point) const
{
    // A negative y must be stopped here: at a row height of 17, y = -20 would floor to row -2
    // instead of the -1 that means no row.
    if (point.x < 0 || point.x >= frame().width() || point.y < 0 || m_rowHeight <= 0)
        return -1;
    // With rows 17 high, y = 40 gives 2.35 and so row 2. The table can be taller than its rows, so
    // a point below the last one still has to be checked against the row count.
    auto row = static_cast<long>(std::floor(point.y / m_rowHeight));
    return row < numberOfRows() ? row : -1;
}

void TableView::setRowHeight(double height)
{
    // Written as a negated comparison so that NaN is turned away along with zero and negative
    // heights.
    if (!(height > 0) || height == m_rowHeight)
        return;
    m_rowHeight = height;
    tile();
}

void TableView::setBackgroundColor(ColorRef color)
{
    m_backgroundColor = std::move(color);
    // Row views hold their own copy of the colour, so the ones already made have to be given the
    // new one.
    for (auto& row : m_rows)
        row.rowView->setBackgroundColor(m_backgroundColor);
    setNeedsDisplay(true);
}

std::shared_ptr<ClipView> TableView::enclosingClipView() const
{
    return std::dynamic_pointer_cast<ClipView>(superview());
}

// In the row view's coordinates, not the table's: cell views are subviews of their row view, so y
// is 0 on every row.
Rect TableView::cellFrame(long column) const
{
    Rect rect = rectOfColumn(column);
    return makeRect(rect.minX(), 0, rect.width(), m_rowHeight);
}

void TableView::tile()
{
    double height = numberOfRows() * m_rowHeight;
    double width = frame().width();
    auto clip = enclosingClipView();
    if (clip) {
        // Inside a clip view the table takes the clip's width and at least its height. Three rows
        // of 17 make 51 points, but in a clip 200 high the table becomes 200 high and its
        // background fills the rest.
        width = clip->frame().width();
        height = std::max(height, clip->frame().height());
    }
    setFrameSize({ width, height });
    // Must follow the resize, because rectOfRow and the last column's width are worked out from
    // the table's new frame.
    for (std::size_t r = 0; r < m_rows.size(); ++r) {
        auto& row = m_rows[r];
        row.rowView->setFrame(rectOfRow(static_cast<long>(r)));
        for (std::size_t c = 0; c < row.cellViews.size(); ++c) {
            if (row.cellViews[c])
                row.cellViews[c]->setFrame(cellFrame(static_cast<long>(c)));
        }
    }
    // Comes last, when the table has its final size.
    if (clip)
        clip->reflectDocumentFrame();
}

void TableView::placeCellView(Row& row, std::size_t column, long index)
{
    // The delegate is asked while the old view is still in its slot, so viewAtColumn keeps giving
    // the old one during the call. If it returns that same view, the view is not removed first; if
    // it returns none, or there is no delegate, the slot ends up empty.
    auto delegate = this->delegate();
    auto view = delegate ? delegate->viewForTableColumn(*this, m_columns[column], index) : nullptr;
    auto& slot = row.cellViews[column];
    if (slot && slot != view)
        slot->removeFromSuperview();
    slot = view;
    if (!view)
        return;
    view->setFrame(cellFrame(static_cast<long>(column)));
    row.rowView->addSubview(view);
}

void TableView::reloadData()
{
    for (auto& row : m_rows)
        row.rowView->removeFromSuperview();
    m_rows.clear();
    auto source = dataSource();
    // A missing data source or a negative count gives an empty table.
    long count = source ? std::max(0L, source->numberOfRowsInTableView(*this)) : 0;
    auto delegate = this->delegate();
    // Holds a reference to the table, so it outlives the delegate's callbacks below. The table
    // must therefore be owned by a shared_ptr when this is called.
    auto self = std::static_pointer_cast<TableView>(shared_from_this());
    m_rows.reserve(static_cast<std::size_t>(count));
    for (long r = 0; r < count; ++r) {
        auto rowView = delegate ? delegate->rowViewForRow(*this, r) : nullptr;
        if (!rowView)
            rowView = std::make_shared<TableRowView>();
        // NOTE: the row counts from here on, so that the delegate may ask for it while making its cells.
        m_rows.push_back({ rowView, std::vector<std::shared_ptr<View>>(m_columns.size()) });
        // Replaces any background colour the delegate gave the row view in rowViewForRow.
        rowView->setBackgroundColor(m_backgroundColor);
        rowView->setFrame(makeRect(0, r * m_rowHeight, frame().width(), m_rowHeight));
        rowView->setSelected(m_selection.contains(static_cast<std::size_t>(r)));
        addSubview(rowView);
        for (std::size_t c = 0; c < m_columns.size(); ++c)
            placeCellView(m_rows.back(), c, r);
        // setSelected ran before the cell views were added, so they have not had the row's style
        // yet.
        rowView->handStyleToCellViews();
    }
    tile();
    // Drops selected rows past the new end. With rows 1 and 4 selected, 4 last, a reload that
    // gives 3 rows keeps {1}, makes 1 the last selected row and tells the delegate. If the last
    // selected row survives, it stays the last.
    IndexSet kept;
    for (auto index : m_selection) {
        if (static_cast<long>(index) < count)
            kept.insert(index);
    }
    long last = kept.empty() ? -1 : static_cast<long>(*kept.rbegin());
    if (m_selectedRow >= 0 && kept.contains(static_cast<std::size_t>(m_selectedRow)))
        last = m_selectedRow;
    applySelection(std::move(kept), last);
    setNeedsDisplay(true);
}

void TableView::reloadDataForRowIndexes(const IndexSet& rows, const IndexSet& columns)
{
    for (auto r : rows) {
        if (r >= m_rows.size())
            continue;
        auto& row = m_rows[r];
        for (auto c : columns) {
            if (c < m_columns.size())
                placeCellView(row, c, static_cast<long>(r));
        }
        row.rowView->handStyleToCellViews();
    }
}

std::shared_ptr<TableRowView> TableView::rowViewAtRow(long row) const
{
    if (row < 0 || row >= numberOfRows())
        return nullptr;
    return m_rows[static_cast<std::size_t>(row)].rowView;
}

std::shared_ptr<View> TableView::viewAtColumn(long column, long row) const
{
    if (row < 0 || row >= numberOfRows() || column < 0 || column >= static_cast<long>(m_columns.size()))
        return nullptr;
    auto& cells = m_rows[static_cast<std::size_t>(row)].cellViews;
    // A column added since the last reload has no slot in the existing rows, so it gives no view.
    return static_cast<std::size_t>(column) < cells.size() ? cells[static_cast<std::size_t>(column)] : nullptr;
}

void TableView::registerNibNamed(const std::string& nibName, const std::string& identifier)
{
    // An empty file name takes the registration away.
    if (nibName.empty())
        m_nibs.erase(identifier);
    else
        m_nibs[identifier] = nibName;
}

std::shared_ptr<View> TableView::makeViewWithIdentifier(const std::string& identifier, const std::shared_ptr<Object>& owner)
{
    auto nib = m_nibs.find(identifier);
    if (nib == m_nibs.end()) {
        log("The table has no interface file for cell views \"%@\"", identifier);
        return nullptr;
    }
    auto objects = InterfaceFile::load(nib->second, owner);
    if (objects) {
        for (auto& object : *objects) {
            if (auto view = std::dynamic_pointer_cast<View>(object)) {
                // An identifier set in the file itself wins over the one asked for.
                if (view->identifier().empty())
                    view->setIdentifier(identifier);
                return view;
            }
        }
    }
    log("The interface file %@ gives no cell view \"%@\"", nib->second, identifier);
    return nullptr;
}

void TableView::selectRowIndexes(const IndexSet& indexes, bool byExtendingSelection)
{
    IndexSet given;
    for (auto index : indexes) {
        if (static_cast<long>(index) < numberOfRows())
            given.insert(index);
    }
    IndexSet selection = byExtendingSelection ? m_selection : IndexSet {};
    selection.insert(given.begin(), given.end());
    // The last selected row is the highest one newly given. Extending {1} by {3, 9} in a table of
    // 5 rows drops 9, selects {1, 3} and makes 3 the last. If nothing valid was given, the
    // previous last row stays while it is still selected.
    long last = -1;
    if (!given.empty())
        last = static_cast<long>(*given.rbegin());
    else if (m_selectedRow >= 0 && selection.contains(static_cast<std::size_t>(m_selectedRow)))
        last = m_selectedRow;
    else if (!selection.empty())
        last = static_cast<long>(*selection.rbegin());
    applySelection(std::move(selection), last);
}

void TableView::deselectAll()
{
    applySelection({}, -1);
}

long TableView::selectedRow() const
{
    return m_selection.empty() ? -1 : m_selectedRow;
}

void TableView::applySelection(IndexSet selection, long lastSelected)
{
    // Compared before the move, and only as a set: extending {1, 3} by {1} moves the last selected
    // row to 1 without a call to the delegate.
    bool changed = selection != m_selection;
    m_selection = std::move(selection);
    m_selectedRow = m_selection.empty() ? -1 : lastSelected;
    for (std::size_t r = 0; r < m_rows.size(); ++r)
        m_rows[r].rowView->setSelected(m_selection.contains(r));
    if (!changed)
        return;
    // Told at the end, so the delegate already sees the new selection in the table and its row
    // views.
    if (auto delegate = this->delegate())
        delegate->tableViewSelectionDidChange(*this);
}

void TableView::scrollRowToVisible(long row)
{
    auto clip = enclosingClipView();
    Rect rect = rectOfRow(row);
    if (!clip || isEmptyRect(rect))
        return;
    Rect visible = clip->documentVisibleRect();
    // Moves by the least distance. With 0 to 100 visible and rows 17 high, row 10 spans 170 to
    // 187, so the view scrolls to 87; a row above the visible part is brought to its top edge
    // instead.
    double y = visible.minY();
    if (rect.minY() < visible.minY())
        y = rect.minY();
    else if (rect.maxY() > visible.maxY())
        y = rect.maxY() - visible.height();
    clip->scrollToPoint({ visible.minX(), y });
}

void TableView::mouseDown(const Event& event)
{
    auto self = std::static_pointer_cast<TableView>(shared_from_this());
    if (auto w = window(); w && acceptsFirstResponder())
        w->makeFirstResponder(self);
    long row = rowAtPoint(convertPointFromView(event.locationInWindow(), nullptr));
    // A click below the last row leaves the selection as it is.
    if (row >= 0)
        userSelectRow(row);
}

void TableView::userSelectRow(long row)
{
    auto delegate = this->delegate();
    if (delegate && !delegate->shouldSelectRow(*this, row))
        return;
    selectRowIndexes({ static_cast<std::size_t>(row) }, false);
    scrollRowToVisible(row);
}

void TableView::keyDown(const Event& event)
{
    int step = event.keyCode() == KeyCodeUpArrow ? -1 : event.keyCode() == KeyCodeDownArrow ? 1 : 0;
    long rows = numberOfRows();
    if (!step || rows == 0)
        return View::keyDown(event);
    long current = selectedRow();
    // With nothing selected, down starts at row 0 and up at the last row. Otherwise the step is
    // clamped: down on row 4 of 5 stays at 4, and the key is taken without asking the delegate.
    long row = current < 0 ? (step > 0 ? 0 : rows - 1) : std::clamp(current + step, 0L, rows - 1);
    if (row != current)
        userSelectRow(row);
}

void TableView::drawRect(Rect dirtyRect)
{
    auto context = GraphicsContext::current();
    if (!context || !m_backgroundColor)
        return;
    context->saveGraphicsState();
    context->setFillColor(m_backgroundColor);
    context->fillRect(dirtyRect);
    context->restoreGraphicsState();
}

void TableView::resizeWithOldSuperviewSize(Size oldSize)
{
    View::resizeWithOldSuperviewSize(oldSize);
    // The clip view's size decides the table's width and least height, so the layout is redone
    // after the inherited resizing.
    tile();
}

void TableView::viewDidMoveToSuperview()
{
    View::viewDidMoveToSuperview();
    if (enclosingClipView())
        tile();
}

bool TableView::setInterfaceProperty(const std::string& name, const std::string& text)
{
    if (name == "rowHeight") {
        auto height = interfaceNumber(text);
        if (!height || *height <= 0)
            return false;
        setRowHeight(*height);
        return true;
    }
    if (name == "backgroundColor") {
        if (text == "none") {
            setBackgroundColor(nullptr);
            return true;
        }
        auto color = interfaceColor(text);
        if (color)
            setBackgroundColor(*color);
        return color.has_value();
    }
    if (name == "tableColumns") {
        std::istringstream words(text);
        // These columns start with width 0, so until setWidth is called only the last one has any
        // room.
        for (std::string identifier; words >> identifier;)
            addTableColumn(std::make_shared<TableColumn>(identifier));
        return true;
    }
    if (name == "cellViewNibs") {
        std::istringstream words(text);
        // All pairs are read before any is registered, so one malformed pair leaves the
        // registrations untouched. The split is at the first colon: "a:b:c" registers file "b:c"
        // for "a".
        std::vector<std::pair<std::string, std::string>> pairs;
        for (std::string pair; words >> pair;) {
            auto colon = pair.find(':');
            if (colon == std::string::npos || colon == 0 || colon + 1 == pair.size())
                return false;
            pairs.emplace_back(pair.substr(0, colon), pair.substr(colon + 1));
        }
        for (auto& [identifier, nib] : pairs)
            registerNibNamed(nib, identifier);
        return true;
    }
    return View::setInterfaceProperty(name, text);
}

bool TableView::setInterfaceReference(const std::string& name, const std::shared_ptr<Object>& object)
{
    if (name == "dataSource" || name == "delegate") {
        auto dataSource = std::dynamic_pointer_cast<TableViewDataSource>(object);
        auto delegate = std::dynamic_pointer_cast<TableViewDelegate>(object);
        // The object must implement the interface its name calls for. The table keeps only a weak
        // reference, so something else has to own the object.
        if (name == "dataSource" ? !dataSource : !delegate)
            return false;
        if (name == "dataSource")
            setDataSource(dataSource);
        else
            setDelegate(delegate);
        return true;
    }
    return View::setInterfaceReference(name, object);
}

void TableView::awakeFromNib()
{
    View::awakeFromNib();
    // Setting a data source loads nothing by itself; the rows are made here.
    if (dataSource())
        reloadData();
}

}
