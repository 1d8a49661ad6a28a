/*
 * Exercises a table view from several sides: making row and cell views, selection, clicks and
 * scrolling in a window, cells and tables from interface files, and the drawing of one row. Source
 * serves as data source and delegate at once and logs what it is asked, so a test can tell which
 * views were requested as well as what is shown. TableViewTest connects it to a table with two
 * columns but loads nothing, so its tests call reloadData first. TableInWindowTest builds on that
 * with ten loaded rows in a small scroll view.
 */
#include "../support/TestSupport.h"

#include <platform/ui/Window.h>
#include <platform/graphics/RecordingContext.h>
#include <platform/ui/Application.h>
#include <platform/ui/Event.h>
#include <platform/ui/InterfaceFile.h>
#include <platform/ui/ScrollView.h>
#include <platform/ui/TableCellView.h>
#include <platform/ui/TableView.h>

using namespace ns;

namespace {

// A list of `rows` rows whose cell views are text fields reading "ROW/COLUMN#GENERATION".
class Source : public Object, public TableViewDataSource, public TableViewDelegate {
    NS_OBJECT(Source, Object)
public:
    // Changing this does nothing to the table until the next reloadData.
    long rows = 3;
    // Stamped into a cell's text when the cell is made, so the text shows whether a cell is old or
    // was asked for again.
    int generation = 0;
    bool selectable = true;
    std::vector<std::string> calls;
    // One entry per notification, holding the selected row at that moment, or -1 for none.
    std::vector<long> selectedRowsSeen;

    long numberOfRowsInTableView(TableView&) override { return rows; }
    std::shared_ptr<TableRowView> rowViewForRow(TableView&, long row) override
    {
        // Logged even though null is returned; the table then supplies a row view of its own,
        // which the tests find through rowViewAtRow.
        calls.push_back("row " + std::to_string(row));
        return nullptr;
    }
    std::shared_ptr<View> viewForTableColumn(TableView&, const std::shared_ptr<TableColumn>& column, long row) override
    {
        calls.push_back("cell " + std::to_string(row) + " " + column->identifier());
        auto cell = std::make_shared<TableCellView>();
        auto field = std::make_shared<TextField>();
        field->setStringValue(std::to_string(row) + "/" + column->identifier() + "#" + std::to_string(generation));
        cell->addSubview(field);
        // Adding the field as a subview makes it visible; this call is what lets textAt find it
        // through textField().
        cell->setTextField(field);
        return cell;
    }
    bool shouldSelectRow(TableView&, long) override { return selectable; }
    void tableViewSelectionDidChange(TableView& table) override { selectedRowsSeen.push_back(table.selectedRow()); }
};

// Answers "(none)" for a missing cell, another kind of view or a cell without a text field, so a
// comparison fails instead of dereferencing null.
std::string textAt(const TableView& table, long column, long row)
{
    auto cell = std::dynamic_pointer_cast<TableCellView>(table.viewAtColumn(column, row));
    return cell && cell->textField() ? cell->textField()->stringValue() : "(none)";
}

class TableViewTest : public dw::test::HeadlessTest {
protected:
    TableViewTest()
    {
        // Only this column has a width of its own; "value" is given what remains of the table's
        // 200 points.
        table->addTableColumn(std::make_shared<TableColumn>("name", 60));
        table->addTableColumn(std::make_shared<TableColumn>("value"));
        table->setRowHeight(20);
        table->setDataSource(source);
        table->setDelegate(source);
    }

    std::shared_ptr<Source> source = std::make_shared<Source>();
    // The height of 10 is only a start: loading rows resizes the table to its rows.
    std::shared_ptr<TableView> table = std::make_shared<TableView>(makeRect(0, 0, 200, 10));
};

TEST_F(TableViewTest, ReloadMakesARowViewPerRowWithACellViewPerColumnTopDown)
{
    table->reloadData();
    // The log fixes the order: a row's view is asked for before its cells, and the cells follow
    // the order of the columns.
    EXPECT_EQ(source->calls, (std::vector<std::string> { "row 0", "cell 0 name", "cell 0 value", "row 1", "cell 1 name", "cell 1 value", "row 2", "cell 2 name", "cell 2 value" }));
    EXPECT_EQ(table->numberOfRows(), 3);
    // Three rows of 20 points make 60; the width is left alone.
    EXPECT_EQ(table->frame().size, (Size { 200, 60 }));
    auto row1 = table->rowViewAtRow(1);
    ASSERT_NE(row1, nullptr);
    EXPECT_EQ(row1->superview(), table);
    EXPECT_EQ(row1->frame(), makeRect(0, 20, 200, 20));
    // The last column takes the width the others leave.
    EXPECT_EQ(table->viewAtColumn(0, 1)->frame(), makeRect(0, 0, 60, 20));
    // The x position is relative to the row view: 60 for the first column, then 200 - 60 = 140 for
    // this one.
    EXPECT_EQ(table->viewAtColumn(1, 1)->frame(), makeRect(60, 0, 140, 20));
    EXPECT_EQ(table->viewAtColumn(1, 1)->superview(), row1);
    // Row 2 covers y 40 up to but not including 60, so 45 hits it and 60 already lies below the
    // last row.
    EXPECT_EQ(table->rowAtPoint({ 10, 45 }), 2);
    EXPECT_EQ(table->rowAtPoint({ 10, 60 }), -1);

    // Row views are made anew; the old ones leave the table.
    source->rows = 1;
    table->reloadData();
    // row1 is still held by the test, so its lost superview can be checked after the table has let
    // go of it.
    EXPECT_EQ(row1->superview(), nullptr);
    EXPECT_EQ(table->numberOfRows(), 1);
    EXPECT_EQ(table->rowViewAtRow(1), nullptr);
}

TEST_F(TableViewTest, ReloadingGivenRowsAndColumnsAsksOnlyForThoseCells)
{
    table->reloadData();
    auto kept = table->viewAtColumn(0, 1);
    source->generation = 1;
    source->calls.clear();
    // Row 7 and column 5 do not exist and are passed over without a call to the delegate. Rows 1
    // and 2 in column 1 are left, which makes two cells.
    table->reloadDataForRowIndexes({ 1, 2, 7 }, { 1, 5 });
    EXPECT_EQ(source->calls, (std::vector<std::string> { "cell 1 value", "cell 2 value" }));
    EXPECT_EQ(textAt(*table, 1, 1), "1/value#1");
    EXPECT_EQ(textAt(*table, 1, 0), "0/value#0");
    EXPECT_EQ(table->viewAtColumn(0, 1), kept);
    // Still two subviews: the new cell took the place of the old one instead of being laid over
    // it.
    EXPECT_EQ(table->rowViewAtRow(1)->subviews().size(), 2u);
}

TEST_F(TableViewTest, SelectionReplacesOrExtendsAndTellsTheDelegateOfChangesOnly)
{
    table->reloadData();
    EXPECT_EQ(table->selectedRow(), -1);

    table->selectRowIndexes({ 1 }, false);
    // Selecting the same row again changes nothing and must not notify; the list below has four
    // entries for five calls.
    table->selectRowIndexes({ 1 }, false);
    table->selectRowIndexes({ 0 }, true);
    EXPECT_EQ(table->selectedRowIndexes(), (IndexSet { 0, 1 }));
    EXPECT_EQ(table->selectedRow(), 0);
    // Row 9 is beyond the three rows and is dropped from the request, while row 2 is still
    // selected.
    table->selectRowIndexes({ 2, 9 }, false);
    EXPECT_EQ(table->selectedRowIndexes(), (IndexSet { 2 }));
    table->selectRowIndexes({}, false);
    EXPECT_EQ(source->selectedRowsSeen, (std::vector<long> { 1, 0, 2, -1 }));

    // The row views follow, and the cell views of a selected row turn dark.
    table->selectRowIndexes({ 2 }, false);
    // Held across the next selection change, which shows that the existing cell is restyled in
    // place and not made anew.
    auto cell = std::dynamic_pointer_cast<TableCellView>(table->viewAtColumn(0, 2));
    EXPECT_TRUE(table->rowViewAtRow(2)->isSelected());
    EXPECT_FALSE(table->rowViewAtRow(1)->isSelected());
    EXPECT_EQ(cell->backgroundStyle(), BackgroundStyle::Emphasized);
    table->selectRowIndexes({ 1 }, false);
    EXPECT_EQ(cell->backgroundStyle(), BackgroundStyle::Normal);

    // A reload keeps the rows that still exist and says so when one went.
    source->selectedRowsSeen.clear();
    table->selectRowIndexes({ 0, 2 }, false);
    source->rows = 2;
    table->reloadData();
    EXPECT_EQ(table->selectedRowIndexes(), (IndexSet { 0 }));
    EXPECT_EQ(table->selectedRow(), 0);
    // The reload made new row views, so the selected state has to be carried over to them.
    EXPECT_TRUE(table->rowViewAtRow(0)->isSelected());
    // Selecting {0, 2} reported row 2, while extending {1} by {0} above reported row 0, so the
    // selected row is not simply the lowest or the highest of the set. Losing row 2 in the reload
    // sends the second notice, now with row 0.
    EXPECT_EQ(source->selectedRowsSeen, (std::vector<long> { 2, 0 }));
}

// Puts the table into a scroll view in a window. The base constructor runs first, so the columns
// and the source are already in place when the ten rows are loaded here.
class TableInWindowTest : public TableViewTest {
protected:
    TableInWindowTest()
    {
        window->contentView()->addSubview(scroll);
        scroll->setDocumentView(table);
        source->rows = 10;
        table->reloadData();
        window->makeKeyAndOrderFront();
    }

    // Sends press and release through the application, as real input would arrive, so hit testing
    // and the responder chain take part. The point is in window coordinates, with y counted from
    // the bottom; the scroll view covers y 100 to 150.
    void click(Point inWindow)
    {
        Application::sharedApplication()->sendEvent(Event::mouse(EventType::LeftMouseDown, inWindow, window));
        Application::sharedApplication()->sendEvent(Event::mouse(EventType::LeftMouseUp, inWindow, window));
    }

    std::shared_ptr<Window> window = Window::make(makeRect(0, 0, 300, 200), WindowStyleMaskBorderless, BackingStoreType::Buffered, false);
    // 50 points high: two and a half rows show.
    std::shared_ptr<ScrollView> scroll = std::make_shared<ScrollView>(makeRect(0, 100, 200, 50));
};

TEST_F(TableInWindowTest, AClickOnARowSelectsItAloneAndBringsItIntoView)
{
    EXPECT_EQ(table->frame().size, (Size { 200, 200 }));
    // The cell's text field is hit; the press goes up the chain to the table. Window y 145 is the
    // top row.
    click({ 100, 145 });
    EXPECT_EQ(table->selectedRowIndexes(), (IndexSet { 0 }));
    EXPECT_EQ(window->firstResponder(), table);

    // Row 2 shows only its top half: the click selects it and scrolls its bottom into view.
    click({ 10, 102 });
    EXPECT_EQ(table->selectedRowIndexes(), (IndexSet { 2 }));
    EXPECT_EQ(scroll->documentVisibleRect(), makeRect(0, 10, 200, 50));

    // With the view scrolled by 10, window y 145 is document y 15, still row 0. The delegate's
    // refusal leaves row 2 selected and sends no notice.
    source->selectable = false;
    click({ 10, 145 });
    EXPECT_EQ(table->selectedRowIndexes(), (IndexSet { 2 }));
    EXPECT_EQ(source->selectedRowsSeen, (std::vector<long> { 0, 2 }));
}

TEST_F(TableInWindowTest, ScrollRowToVisibleMovesJustEnough)
{
    // Row 6 spans 120 to 140, so the origin becomes 140 - 50 = 90. Row 5 (100 to 120) is then
    // already in view and nothing moves. Row 1 (20 to 40) lies above, so its top becomes the
    // origin. Row 40 does not exist and is ignored.
    table->scrollRowToVisible(6);
    EXPECT_EQ(scroll->documentVisibleRect().origin, (Point { 0, 90 }));
    table->scrollRowToVisible(5);
    EXPECT_EQ(scroll->documentVisibleRect().origin, (Point { 0, 90 }));
    table->scrollRowToVisible(1);
    EXPECT_EQ(scroll->documentVisibleRect().origin, (Point { 0, 20 }));
    table->scrollRowToVisible(40);
    EXPECT_EQ(scroll->documentVisibleRect().origin, (Point { 0, 20 }));
    // Fewer rows: the scroll point stays inside the shorter table.
    source->rows = 3;
    table->reloadData();
    // Three rows are 60 points high, so 60 - 50 = 10 is the furthest origin, and the old 20 is
    // pulled back to it.
    EXPECT_EQ(scroll->documentVisibleRect().origin, (Point { 0, 10 }));
}

TEST(TableViewFiles, CellViewsComeFromTheInterfaceFileOfTheirIdentifier)
{
    dw::test::TempDir folder;
    // The nib is looked up by name in the main bundle, so a temporary folder stands in for it.
    dw::test::useAsMainBundle(folder, { { "NameCell.nib", R"(<interface>
  <TableCellView frame="0 0 100 20" textField="#label"><TextField id="label" frame="2 2 96 16" stringValue="label"/></TableCellView>
</interface>)" } });
    auto table = std::make_shared<TableView>();
    table->registerNibNamed("NameCell", "name");
    auto first = std::dynamic_pointer_cast<TableCellView>(table->makeViewWithIdentifier("name", nullptr));
    auto second = std::dynamic_pointer_cast<TableCellView>(table->makeViewWithIdentifier("name", nullptr));
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    // Each request builds a fresh view from the file, so two rows cannot end up sharing one cell.
    EXPECT_NE(first, second);
    // The interface text sets no identifier; the view gets the one it was registered and requested
    // under.
    EXPECT_EQ(first->identifier(), "name");
    ASSERT_NE(first->textField(), nullptr);
    EXPECT_EQ(first->textField()->superview(), first);
    EXPECT_EQ(first->textField()->stringValue(), "label");
    // An identifier with no registered nib gives null.
    EXPECT_EQ(table->makeViewWithIdentifier("other", nullptr), nullptr);
}

TEST(TableViewFiles, ATableInAnInterfaceFileHasItsColumnsRowsAndDataSource)
{
    auto source = std::make_shared<Source>();
    // The owner's outlet holds the table for the test; the file's own objects connect as the source.
    auto objects = InterfaceFile::loadText(R"(<interface>
  <ScrollView frame="0 0 120 40"><TableView id="table" tableColumns="name value" rowHeight="16" cellViewNibs="NameCell:NameCell" backgroundColor="none"/></ScrollView>
</interface>)", "Table.nib", nullptr);
    // The scroll view is the single top-level object; the table inside it is reached as its
    // document view.
    ASSERT_TRUE(objects && objects->size() == 1);
    auto scroll = std::dynamic_pointer_cast<ScrollView>(objects->front());
    ASSERT_NE(scroll, nullptr);
    auto table = std::dynamic_pointer_cast<TableView>(scroll->documentView());
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->superview(), scroll->contentView());
    EXPECT_EQ(table->rowHeight(), 16);
    EXPECT_EQ(table->backgroundColor(), nullptr);
    ASSERT_EQ(table->tableColumns().size(), 2u);
    EXPECT_EQ(table->tableColumns()[1]->identifier(), "value");
    // Without rows the table fills the 120 by 40 scroll view. Three rows of 16 points later make
    // it 48 high, taller than what is visible.
    EXPECT_EQ(table->frame().size, (Size { 120, 40 }));
    table->setDataSource(source);
    table->reloadData();
    EXPECT_EQ(table->frame().size, (Size { 120, 48 }));
}

TEST(TableRowViewDrawing, BackgroundThenSelectionInTheGivenRectangle)
{
    auto row = std::make_shared<TableRowView>(makeRect(0, 0, 100, 20));
    auto background = Color::calibratedWhite(1, 1);
    row->setBackgroundColor(background);
    RecordingContext context;
    // Makes the recording context the current one for the rest of the test, so drawRect, which
    // takes no context, draws into it.
    GraphicsContext::CurrentScope scope(context);

    row->drawRect(makeRect(0, 0, 50, 20));
    auto drawn = context.drawings();
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_EQ(drawn[0].state.fillColor, background);

    context.clear();
    row->setSelected(true);
    row->drawRect(makeRect(0, 0, 50, 20));
    drawn = context.drawings();
    ASSERT_EQ(drawn.size(), 2u);
    EXPECT_EQ(drawn[1].kind, RecordingContext::Kind::FillRect);
    // Only the 50 points asked for are filled, not the row's full width of 100.
    EXPECT_EQ(drawn[1].rect, makeRect(0, 0, 50, 20));
    auto emphasized = drawn[1].state.fillColor;

    context.clear();
    row->setEmphasized(false);
    // The row is still selected, but without emphasis its cells keep the normal style and the
    // selection is filled in another color.
    EXPECT_EQ(row->interiorBackgroundStyle(), BackgroundStyle::Normal);
    row->drawRect(makeRect(0, 0, 50, 20));
    EXPECT_FALSE(context.drawings().back().state.fillColor->isEqual(*emphasized));
}

}
