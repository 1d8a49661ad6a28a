#pragma once

#include <platform/graphics/Color.h>
#include <platform/ui/Cell.h>
#include <platform/ui/View.h>

namespace ns {

// One row of a table: the table places it at the row's rectangle and its cell views inside it, one
// per column. It draws its background and, while selected, its selection; its cell views get the
// background style of its interior whenever that changes.
class TableRowView : public View {
    NS_MAKEABLE_OBJECT(TableRowView, View)
public:
    using View::View;

    bool isFlipped() const override { return true; }

    bool isSelected() const { return m_selected; }
    void setSelected(bool selected);
    // An emphasized selection is drawn in the accent colour, otherwise in grey.
    bool isEmphasized() const { return m_emphasized; }
    void setEmphasized(bool emphasized);
    // Emphasized while selected and emphasized, normal otherwise.
    BackgroundStyle interiorBackgroundStyle() const;

    // The table's background, or none for no fill.
    ColorRef backgroundColor() const { return m_backgroundColor; }
    void setBackgroundColor(ColorRef color);

    // Fills the part of `dirtyRect` that the background covers.
    virtual void drawBackgroundInRect(Rect dirtyRect);
    virtual void drawSelectionInRect(Rect dirtyRect);
    // The background, then (while selected) the selection.
    void drawRect(Rect dirtyRect) override;

    // Gives every cell view among the subviews the interior's background style.
    void handStyleToCellViews();

private:
    bool m_selected = false;
    bool m_emphasized = true;
    ColorRef m_backgroundColor;
};

}
