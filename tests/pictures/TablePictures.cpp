/*
 * Draws one picture of a three-row table with its middle row selected, on a grey page. The draw
 * function builds the views afresh at each call, with one object serving as both data source and
 * delegate. That object gives the row count, the row views and the cells, and each cell is loaded
 * from interface text held in the code. The table is filled and a row selected before the scroll
 * view around it is drawn.
 */
#include "Pictures.h"

#include <kit/DATableRowView.h>
#include <kit/DATableView.h>
#include <kit/NVNoScrollView.h>
#include <kit/NVTableCellView.h>
#include <platform/ui/InterfaceFile.h>

namespace dw::pictures {

using namespace ns;

namespace {

// A cell as the main window's module list has one: an icon and a grey label.
constexpr const char* kModuleCellFile = R"(<interface>
  <NVTableCellView frame="0 0 180 30" textField="#label" imageView="#icon">
    <ImageView id="icon" frame="8 7 16 16"/>
    <TextField id="label" frame="32 6 140 18" textColor="0.3 0.3 0.3 1"/>
  </NVTableCellView>
</interface>)";

class ModuleList : public Object, public TableViewDataSource, public TableViewDelegate {
    NS_OBJECT(ModuleList, Object)
public:
    explicit ModuleList(ImageRef icon) : m_icon(std::move(icon)) { }

    long numberOfRowsInTableView(TableView&) override { return static_cast<long>(std::size(kTitles)); }
    std::shared_ptr<TableRowView> rowViewForRow(TableView&, long) override { return std::make_shared<DATableRowView>(); }
    // The text is loaded again at each call, so each row gets a cell of its own. A load that gives
    // nothing, an empty list or a first object of another class all end in a null view. The row
    // indexes kTitles unchecked, which holds as long as the row count comes from the same array.
    std::shared_ptr<View> viewForTableColumn(TableView&, const std::shared_ptr<TableColumn>&, long row) override
    {
        auto objects = InterfaceFile::loadText(kModuleCellFile, "ModuleCell.nib", nullptr);
        auto cell = objects && !objects->empty() ? std::dynamic_pointer_cast<TableCellView>(objects->front()) : nullptr;
        if (!cell)
            return nullptr;
        cell->textField()->setStringValue(kTitles[row]);
        cell->imageView()->setImage(m_icon);
        return cell;
    }

private:
    static constexpr const char* kTitles[] = { "Welcome", "Preferences", "About" };
    ImageRef m_icon;
};

// The list over a window-grey page, on a table without a background of its own: the rows that are
// not selected let the page show through.
void moduleList(GraphicsContext& context, Size size, const std::filesystem::path& scratch)
{
    context.saveGraphicsState();
    context.setFillColor(Color::calibratedWhite(0.93, 1));
    context.fillRect(makeRect(0, 0, size.width, size.height));
    context.restoreGraphicsState();

    // The cell text names this class as a plain string, so this is the one place where the code
    // itself refers to it, ahead of the first cell being loaded.
    static_cast<void>(NVTableCellView::staticClassInfo());
    auto list = std::make_shared<ModuleList>(Image::imageWithContentsOfFile(badgeImage(scratch)));
    // With a size of 200 × 110 this is 180 × 90, the height of three rows of 30.
    auto scroll = std::make_shared<NVNoScrollView>(makeRect(10, 10, size.width - 20, 90));
    auto table = std::make_shared<DATableView>();
    table->addTableColumn(std::make_shared<TableColumn>("module"));
    table->setRowHeight(30);
    table->setBackgroundColor(nullptr);
    table->setDataSource(list);
    table->setDelegate(list);
    scroll->setDocumentView(table);
    table->reloadData();
    // Row 1 is "Preferences", leaving an unselected row on either side of it. The selection comes
    // after the reload, when the rows are known.
    table->selectRowIndexes({ 1 }, false);
    drawView(context, *scroll);
}

}

std::vector<Picture> tablePictures(const std::filesystem::path& scratch)
{
    // The path is captured by value, since the picture is drawn after this function has returned.
    return {
        { "table-selected-row", { 200, 110 }, [scratch](GraphicsContext& context) { moduleList(context, { 200, 110 }, scratch); } },
    };
}

}
