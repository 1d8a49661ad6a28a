/*
 * Tests the table row view, table view and scroll view subclasses together with the free helper
 * functions that drive a table. Row drawing is captured by a recording context made current around
 * drawRect, so the assertions read a list of operations instead of pixels. Helper calls are
 * observed through a table subclass that logs each override and then forwards it, so the real
 * selection keeps changing underneath. The focus and scrolling tests use a real window and send
 * events through the shared Application, after the window has been ordered front.
 */
#include "../support/TestSupport.h"

#include <kit/DATableRowView.h>
#include <kit/DATableView.h>
#include <kit/NVNoScrollView.h>
#include <kit/NVTableViewHelpers.h>
#include <platform/ui/Window.h>
#include <platform/graphics/RecordingContext.h>
#include <platform/ui/Application.h>
#include <platform/ui/Event.h>
#include <platform/ui/TableCellView.h>

using namespace ns;

namespace {

// Compared through isEqual with the fill colour held in the recorded graphics state.
const ColorRef kSelection = Color::deviceRGB(0.2199, 0.4789, 0.9542, 1.0);

// The scope keeps the recording context current while drawRect runs. The operations are returned
// by value because the context is destroyed on return.
std::vector<RecordingContext::Operation> drawingsOf(View& view, Rect dirty)
{
    RecordingContext context;
    GraphicsContext::CurrentScope scope(context);
    view.drawRect(dirty);
    return context.drawings();
}

// A background colour is set first, so the empty result shows that an unselected row leaves even
// that undrawn. The rectangle passed later, 50 by 12 at (10, 4), is smaller than the 120 by 24
// bounds, so a fill of the whole row would fail.
TEST(DATableRowView, DrawsNothingUnlessSelectedThenFillsExactlyTheGivenRectangleInOneBlue)
{
    auto row = std::make_shared<DATableRowView>(makeRect(0, 0, 120, 24));
    row->setBackgroundColor(Color::calibratedWhite(1, 1));
    EXPECT_TRUE(drawingsOf(*row, row->bounds()).empty());

    row->setSelected(true);
    // Emphasized or not (a focused table in a key window or not), the same fill.
    for (bool emphasized : { true, false }) {
        row->setEmphasized(emphasized);
        auto drawn = drawingsOf(*row, makeRect(10, 4, 50, 12));
        // Must stay a fatal assertion, since back() on an empty vector is undefined. Only the last
        // operation is examined, so something drawn beneath the selection is allowed here.
        ASSERT_FALSE(drawn.empty());
        auto& selection = drawn.back();
        EXPECT_EQ(selection.kind, RecordingContext::Kind::FillRect);
        EXPECT_EQ(selection.rect, makeRect(10, 4, 50, 12));
        EXPECT_TRUE(selection.state.fillColor->isEqual(*kSelection));
    }

    RecordingContext context;
    GraphicsContext::CurrentScope scope(context);
    // Called directly, the selection method must record exactly one operation, without a
    // background before it.
    row->drawSelectionInRect(makeRect(3, 5, 7, 9));
    ASSERT_EQ(context.drawings().size(), 1u);
    EXPECT_EQ(context.drawings()[0].rect, makeRect(3, 5, 7, 9));
}

// Records what the helpers ask of the table.
class RecordingTable : public TableView, public TableViewDataSource {
    NS_OBJECT(RecordingTable, TableView)
public:
    // Each override appends before it calls the base class, so the entries follow the order in
    // which calls begin.
    std::vector<std::string> calls;
    long rows = 4;

    long numberOfRowsInTableView(TableView&) override { return rows; }
    void reloadData() override
    {
        calls.push_back("reloadData");
        TableView::reloadData();
    }
    void reloadDataForRowIndexes(const IndexSet& rowIndexes, const IndexSet& columnIndexes) override
    {
        calls.push_back("reload rows " + text(rowIndexes) + " columns " + text(columnIndexes));
        TableView::reloadDataForRowIndexes(rowIndexes, columnIndexes);
    }
    void selectRowIndexes(const IndexSet& indexes, bool extending) override
    {
        calls.push_back("select " + text(indexes) + (extending ? " extending" : ""));
        TableView::selectRowIndexes(indexes, extending);
    }

    // Gives a comparable form of an index set: rows 1 and 3 become {1,3}, and an empty set becomes
    // {}.
    static std::string text(const IndexSet& indexes)
    {
        std::string out;
        for (auto i : indexes)
            out += (out.empty() ? "" : ",") + std::to_string(i);
        return "{" + out + "}";
    }
};

TEST(TableHelpers, ReloadAndSelectThroughTheTablesOwnOperations)
{
    auto table = std::make_shared<RecordingTable>();
    table->addTableColumn(std::make_shared<TableColumn>("a"));
    table->addTableColumn(std::make_shared<TableColumn>("b"));
    table->addTableColumn(std::make_shared<TableColumn>("c"));
    // The table is its own data source, so it has the 4 rows of the field above and row 3 is the
    // last valid one.
    table->setDataSource(table);
    table->reloadData();
    table->calls.clear();

    // Nothing is selected yet, so there is no current row and the helper must not issue a reload
    // at all.
    nv_reloadCurrentRow(*table);
    EXPECT_TRUE(table->calls.empty());

    // Selecting row 0 first is what gives the next helper a current row to reload. Both row
    // reloads must name columns 0 to 2, the three added above, and the last helper must reload
    // before it selects.
    nv_selectFirstRow(*table);
    nv_reloadCurrentRow(*table);
    nv_reloadRow(*table, 3);
    nv_reloadDataAndSelectFirstRow(*table);
    EXPECT_EQ(table->calls, (std::vector<std::string> { "select {0}", "reload rows {0} columns {0,1,2}", "reload rows {3} columns {0,1,2}", "reloadData", "select {0}" }));

    // This selection is logged as well, so the log is cleared after it. The expected entry has no
    // "extending" suffix, which means that the helper replaces the selection instead of adding to
    // it.
    table->selectRowIndexes({ 1, 3 }, false);
    table->calls.clear();
    nv_reloadDataMaintainingSelection(*table);
    EXPECT_EQ(table->calls, (std::vector<std::string> { "reloadData", "select {1,3}" }));
    EXPECT_EQ(table->selectedRowIndexes(), (IndexSet { 1, 3 }));
}

// Row 2 is selected before the reload, and the row count callback then extends the selection with
// row 0. Ending on {2} requires the helper to remember the selection before reloading and to
// restore it without extending; otherwise row 0 would stay selected.
TEST(TableHelpers, MaintainingTheSelectionAddsNoRowThatAReloadSelected)
{
    // A delegate that selects a row of its own during every reload.
    struct Meddler : Object, TableViewDataSource {
        long numberOfRowsInTableView(TableView& table) override
        {
            table.selectRowIndexes({ 0 }, true);
            return 3;
        }
    };
    auto meddler = std::make_shared<Meddler>();
    auto table = std::make_shared<TableView>();
    table->setDataSource(meddler);
    table->reloadData();
    table->selectRowIndexes({ 2 }, false);
    nv_reloadDataMaintainingSelection(*table);
    EXPECT_EQ(table->selectedRowIndexes(), (IndexSet { 2 }));
    EXPECT_EQ(table->selectedRow(), 2);
}

class TablePiecesInWindow : public dw::test::HeadlessTest {
protected:
    // Borderless, so there is no title bar to allow for in the coordinates below. Each test gets a
    // fresh window, because the fixture is constructed anew for each one.
    std::shared_ptr<Window> window = Window::make(makeRect(0, 0, 200, 200), WindowStyleMaskBorderless, BackingStoreType::Buffered, false);
};

TEST_F(TablePiecesInWindow, TheTableTakesNoFocusAndNeverScrollsItself)
{
    struct Rows : Object, TableViewDataSource {
        long numberOfRowsInTableView(TableView&) override { return 10; }
    };
    auto rows = std::make_shared<Rows>();
    // The view covers y 150 to 200 of the window, its top quarter. Ten rows of 20 points make a
    // 200 point document in those 50 points, so there is room to scroll.
    auto scroll = std::make_shared<ScrollView>(makeRect(0, 150, 200, 50));
    auto table = std::make_shared<DATableView>();
    table->addTableColumn(std::make_shared<TableColumn>("a"));
    table->setRowHeight(20);
    table->setDataSource(rows);
    window->contentView()->addSubview(scroll);
    scroll->setDocumentView(table);
    table->reloadData();
    window->makeKeyAndOrderFront();

    // Row 2 is half in view; a click selects it and leaves the scroll point.
    Application::sharedApplication()->sendEvent(Event::mouse(EventType::LeftMouseDown, { 10, 152 }, window));
    // The click at y 152 is 48 points below the top edge at 200, and 48 / 20 falls in row 2.
    EXPECT_EQ(table->selectedRow(), 2);
    EXPECT_NE(window->firstResponder(), table);
    // Row 8 starts 160 points down, far outside the visible 50, so the origin can stay at zero
    // only if the request is ignored.
    table->scrollRowToVisible(8);
    EXPECT_EQ(scroll->documentVisibleRect().origin, (Point { 0, 0 }));
}

TEST_F(TablePiecesInWindow, TheNoScrollViewLetsTheWheelAndSwipesGoNowhere)
{
    // The content view would see anything passed up the chain.
    struct Witness : View {
        // Stays at zero only if the scroll view keeps the wheel event to itself instead of passing
        // it to its superview.
        int seen = 0;
        void scrollWheel(const Event&) override { ++seen; }
    };
    auto witness = std::make_shared<Witness>();
    witness->setFrame(makeRect(0, 0, 200, 200));
    window->contentView()->addSubview(witness);
    auto scroll = std::make_shared<NVNoScrollView>(makeRect(0, 0, 100, 100));
    witness->addSubview(scroll);
    // The document is 300 points taller than the scroll view, so an unmoved origin is not merely a
    // lack of room.
    auto document = std::make_shared<View>(makeRect(0, 0, 100, 400));
    scroll->setDocumentView(document);
    window->makeKeyAndOrderFront();

    Application::sharedApplication()->sendEvent(Event::scroll({ 50, 50 }, 0, 40, window));
    scroll->swipeWithEvent(Event::gesture(EventType::BeginGesture, {}, window));
    EXPECT_EQ(scroll->documentVisibleRect().origin, (Point { 0, 0 }));
    EXPECT_EQ(witness->seen, 0);

    // A plain scroll view in the same place moves.
    auto plain = std::make_shared<ScrollView>(makeRect(0, 0, 100, 100));
    // The first scroll view has to go, or both would lie under the point (50, 50). Sending the
    // same wheel event again then shows that it does reach a view there and moves an ordinary one
    // by 40.
    scroll->removeFromSuperview();
    witness->addSubview(plain);
    plain->setDocumentView(std::make_shared<View>(makeRect(0, 0, 100, 400)));
    Application::sharedApplication()->sendEvent(Event::scroll({ 50, 50 }, 0, 40, window));
    EXPECT_EQ(plain->documentVisibleRect().origin, (Point { 0, 40 }));
}

}
