/*
 * Tests how table cells and text fields turn white on a dark row and get their colours back. A
 * cell saves the colours of its direct labels when it is loaded, whitens them for the emphasized
 * style and restores the saved ones for the others, while the table text field does the same for
 * itself. The tests first set the styles by hand, then let a real table set them through its
 * selection. A cell with a button serves as the contrast: it passes the style on but changes no
 * colour.
 */
#include "../support/TestSupport.h"

#include <kit/DATableRowView.h>
#include <kit/NVButtonTableCellView.h>
#include <kit/NVDetailTableCellView.h>
#include <kit/NVTableCellView.h>
#include <kit/NVTableTextField.h>
#include <platform/ui/InterfaceFile.h>
#include <platform/ui/TableView.h>

using namespace ns;

namespace {

const ColorRef kWhite = Color::calibratedWhite(1, 1);

// Compares by value, since a restored colour need not be the same object. A missing colour equals
// nothing, not even another missing one, so a label that lost its colour fails.
bool sameColor(const ColorRef& a, const ColorRef& b)
{
    return a && b && a->isEqual(*b);
}

// A detail cell as a file gives it: two labels of their own colours, a label one level down, and a
// table text field.
constexpr const char* kCellFile = R"(<interface>
  <NVDetailTableCellView frame="0 0 200 32" textField="#title" detailTextLabel="#detail">
    <TextField id="title" frame="30 16 160 16" textColor="0.5 0.5 0.5 1"/>
    <TextField id="detail" frame="30 0 160 16" textColor="0.9 0.1 0.1 1"/>
    <View frame="0 0 20 20"><TextField id="nested" frame="0 0 20 20" textColor="0 0.5 0 1"/></View>
    <NVTableTextField id="field" frame="0 20 20 12" textColor="0.2 0.2 0.2 1"/>
  </NVDetailTableCellView>
</interface>)";

// The labels are sorted by depth, because only the direct ones are whitened.
struct LoadedCell {
    std::shared_ptr<NVDetailTableCellView> cell;
    std::vector<std::shared_ptr<TextField>> direct;
    std::shared_ptr<TextField> nested;
};

// Loads the cell and sorts its text fields. The direct ones keep the order of the file: title,
// detail, then the table text field, which passes the cast because it is a TextField too. The
// remaining subview is the plain view, whose first child is the nested label.
LoadedCell loadCell()
{
    auto objects = InterfaceFile::loadText(kCellFile, "Cell.nib", nullptr);
    LoadedCell loaded;
    loaded.cell = std::dynamic_pointer_cast<NVDetailTableCellView>(objects->front());
    for (auto& subview : loaded.cell->subviews()) {
        if (auto field = std::dynamic_pointer_cast<TextField>(subview))
            loaded.direct.push_back(field);
        else
            loaded.nested = std::dynamic_pointer_cast<TextField>(subview->subviews().front());
    }
    return loaded;
}

std::vector<ColorRef> colorsOf(const std::vector<std::shared_ptr<TextField>>& fields)
{
    std::vector<ColorRef> colors;
    for (auto& field : fields)
        colors.push_back(field->textColor());
    return colors;
}

TEST(NVTableCellView, DarkWhitensTheDirectLabelsAndEveryOtherStyleRestoresTheColoursOfTheLoad)
{
    auto loaded = loadCell();
    ASSERT_NE(loaded.cell, nullptr);
    ASSERT_EQ(loaded.direct.size(), 3u);
    EXPECT_EQ(loaded.cell->textField(), loaded.direct[0]);
    EXPECT_EQ(loaded.cell->detailTextLabel(), loaded.direct[1]);
    auto atLoad = colorsOf(loaded.direct);
    auto nestedColor = loaded.nested->textColor();
    // Three, so the nested label was not saved.
    ASSERT_EQ(loaded.cell->labelTextColors()->count(), 3u);

    for (auto restoring : { BackgroundStyle::Normal, BackgroundStyle::Raised, BackgroundStyle::Lowered }) {
        loaded.cell->setBackgroundStyle(BackgroundStyle::Emphasized);
        // Set twice on purpose. If the second call saved the colours again, it would save white,
        // and the restore below would have nothing else to give back.
        loaded.cell->setBackgroundStyle(BackgroundStyle::Emphasized);
        for (auto& field : loaded.direct)
            EXPECT_TRUE(sameColor(field->textColor(), kWhite));
        EXPECT_EQ(loaded.nested->textColor(), nestedColor);
        loaded.cell->setBackgroundStyle(restoring);
        auto now = colorsOf(loaded.direct);
        for (std::size_t i = 0; i < now.size(); ++i)
            EXPECT_TRUE(sameColor(now[i], atLoad[i])) << i << " after style " << static_cast<int>(restoring);
    }

    // A field added later is left alone, and a colour set on a saved one gives way at the next restore.
    auto late = std::make_shared<TextField>();
    late->setTextColor(Color::deviceRGB(0, 0, 1, 1));
    loaded.cell->addSubview(late);
    loaded.direct[0]->setTextColor(Color::deviceRGB(1, 0.5, 0, 1));
    loaded.cell->setBackgroundStyle(BackgroundStyle::Emphasized);
    EXPECT_TRUE(sameColor(late->textColor(), Color::deviceRGB(0, 0, 1, 1)));
    loaded.cell->setBackgroundStyle(BackgroundStyle::Normal);
    // The saved colour wins over the orange set in between, because setting a colour on a label
    // does not reach the cell's store.
    EXPECT_TRUE(sameColor(loaded.direct[0]->textColor(), atLoad[0]));

    // Saving again takes the colours as they are then.
    loaded.direct[0]->setTextColor(Color::deviceRGB(1, 0.5, 0, 1));
    loaded.cell->saveTextFieldColors();
    // Four now, as the save goes over the subviews again and finds the late field too.
    EXPECT_EQ(loaded.cell->labelTextColors()->count(), 4u);
    loaded.cell->setBackgroundStyle(BackgroundStyle::Emphasized);
    loaded.cell->setBackgroundStyle(BackgroundStyle::Normal);
    EXPECT_TRUE(sameColor(loaded.direct[0]->textColor(), Color::deviceRGB(1, 0.5, 0, 1)));
}

// A cell made in code has saved nothing. Whitening its label would lose the colour for good, so
// both styles have to leave it alone, down to the same colour object.
TEST(NVTableCellView, AStyleBeforeAnySaveChangesNoColour)
{
    auto cell = std::make_shared<NVTableCellView>();
    auto label = std::make_shared<TextField>();
    auto grey = Color::calibratedWhite(0.5, 1);
    label->setTextColor(grey);
    cell->addSubview(label);
    for (auto style : { BackgroundStyle::Emphasized, BackgroundStyle::Normal }) {
        cell->setBackgroundStyle(style);
        EXPECT_EQ(label->textColor(), grey);
    }
    EXPECT_EQ(cell->labelTextColors(), nullptr);
}

TEST(NVTableTextField, ShowsWhiteWhenDarkAndFollowsEveryColourSetOtherwise)
{
    auto field = std::make_shared<NVTableTextField>();
    auto grey = Color::calibratedWhite(0.5, 1);
    auto red = Color::deviceRGB(1, 0, 0, 1);
    // Calls the base class directly, as the field's own setter would record the colour. This way
    // the colour can only have been picked up by awakeFromNib.
    field->TextField::setTextColor(grey);
    field->awakeFromNib();
    EXPECT_TRUE(sameColor(field->originalColor(), grey));

    // One step and the state expected after it. In a colour step the style is not set, only
    // compared, so it has to repeat the style already in force.
    struct Step {
        enum { Style, Color } what;
        BackgroundStyle style;
        ColorRef shows;
    };
    // The sixth step is the important one: red is set while the field is dark. It shows at once
    // instead of white, and it replaces grey as the colour to go back to, so the next normal step
    // shows red.
    const Step steps[] = {
        { Step::Style, BackgroundStyle::Emphasized, kWhite },
        { Step::Style, BackgroundStyle::Normal, grey },
        { Step::Style, BackgroundStyle::Raised, grey },
        { Step::Style, BackgroundStyle::Lowered, grey },
        { Step::Style, BackgroundStyle::Emphasized, kWhite },
        { Step::Color, BackgroundStyle::Emphasized, red },
        { Step::Style, BackgroundStyle::Normal, red },
        { Step::Style, BackgroundStyle::Emphasized, kWhite },
    };
    for (auto& step : steps) {
        if (step.what == Step::Style)
            field->setBackgroundStyle(step.style);
        else
            field->setTextColor(red);
        EXPECT_TRUE(sameColor(field->textColor(), step.shows)) << &step - steps;
        EXPECT_EQ(field->backgroundStyle(), static_cast<long>(step.style));
        // Checked after each step, because whitening through the field's own setter would record
        // white as the original and there would be no way back.
        EXPECT_FALSE(sameColor(field->originalColor(), kWhite));
    }
    EXPECT_TRUE(sameColor(field->originalColor(), red));
    // The original colour is a copy of what was set.
    EXPECT_NE(field->originalColor(), red);
}

// A list whose rows are whitening cells from an interface file and flat blue rows.
class Rows : public Object, public TableViewDataSource, public TableViewDelegate {
    NS_OBJECT(Rows, Object)
public:
    long numberOfRowsInTableView(TableView&) override { return 2; }
    std::shared_ptr<TableRowView> rowViewForRow(TableView&, long) override { return std::make_shared<DATableRowView>(); }
    std::shared_ptr<View> viewForTableColumn(TableView& table, const std::shared_ptr<TableColumn>& column, long) override
    {
        // Makes the view from the file registered under the column's identifier, so the table's
        // column and the registration must use the same name.
        return table.makeViewWithIdentifier(column->identifier(), nullptr);
    }
};

TEST(TableCellViewsInATable, TheSelectedRowsLabelsTurnWhiteAndComeBackWhenItIsLeft)
{
    dw::test::TempDir folder;
    dw::test::useAsMainBundle(folder, { { "DetailCell.nib", kCellFile } });
    auto rows = std::make_shared<Rows>();
    auto table = std::make_shared<TableView>(makeRect(0, 0, 200, 64));
    table->addTableColumn(std::make_shared<TableColumn>("detail"));
    table->registerNibNamed("DetailCell", "detail");
    table->setRowHeight(32);
    table->setDataSource(rows);
    table->setDelegate(rows);
    // Has to follow the registration and the data source, as this is where the table asks for its
    // rows and views.
    table->reloadData();
    auto cell = std::dynamic_pointer_cast<NVDetailTableCellView>(table->viewAtColumn(0, 1));
    ASSERT_NE(cell, nullptr);
    auto title = cell->textField();
    auto grey = title->textColor();

    // The false means the new selection replaces the old one. Selecting row 0 further down
    // therefore also deselects row 1, and that is what brings the title's colour back.
    table->selectRowIndexes({ 1 }, false);
    EXPECT_EQ(cell->backgroundStyle(), BackgroundStyle::Emphasized);
    EXPECT_TRUE(sameColor(title->textColor(), kWhite));
    table->selectRowIndexes({ 0 }, false);
    EXPECT_TRUE(sameColor(title->textColor(), grey));
}

TEST(NVButtonTableCellView, ConnectsItsButtonAndDoesNoWhitening)
{
    auto objects = InterfaceFile::loadText(R"(<interface>
  <NVButtonTableCellView frame="0 0 100 20" button="#button" textField="#label">
    <Button id="button" frame="60 0 40 20"/>
    <TextField id="label" frame="0 0 60 20" textColor="0.5 0.5 0.5 1"/>
  </NVButtonTableCellView>
</interface>)", "ButtonCell.nib", nullptr);
    // The label's colour is compared as an object and not by value, so even setting an equal
    // colour would be noticed.
    auto cell = std::dynamic_pointer_cast<NVButtonTableCellView>(objects->front());
    ASSERT_NE(cell, nullptr);
    ASSERT_NE(cell->button(), nullptr);
    EXPECT_EQ(cell->button()->superview(), cell);
    auto grey = cell->textField()->textColor();
    cell->setBackgroundStyle(BackgroundStyle::Emphasized);
    EXPECT_EQ(cell->textField()->textColor(), grey);
    // The style still reaches its controls.
    EXPECT_EQ(cell->textField()->backgroundStyle(), BackgroundStyle::Emphasized);
    // A button keeps the style in its cell, so it is read there and not on the button itself.
    EXPECT_EQ(cell->button()->cell()->backgroundStyle(), BackgroundStyle::Emphasized);
}

}
