#pragma once

#include <platform/ui/View.h>

#include <memory>

namespace ns {

// The visible part of a scroll view's document. It shows the document from the scroll point on
// (the document's own coordinates of the clip view's origin corner), by placing the document's
// frame at minus that point; it is flipped when the document is, so both start at the same corner.
class ClipView : public View {
    NS_MAKEABLE_OBJECT(ClipView, View)
public:
    using View::View;

    std::shared_ptr<View> documentView() const { return m_documentView; }
    // Replaces the document (none: no document) and scrolls back to its origin.
    void setDocumentView(const std::shared_ptr<View>& view);

    bool isFlipped() const override { return m_documentView && m_documentView->isFlipped(); }

    Point scrollPoint() const { return m_scrollPoint; }
    // Scrolls as near to `point` as the document allows; answers whether the view moved.
    bool scrollToPoint(Point point);
    // The part of the document shown, in the document's coordinates.
    Rect documentVisibleRect() const;
    // Keeps the scroll point inside the document after the document or the clip view changed size.
    void reflectDocumentFrame() { scrollToPoint(m_scrollPoint); }

    void resizeSubviewsWithOldSize(Size oldSize) override;

private:
    Point constrained(Point point) const;

    std::shared_ptr<View> m_documentView;
    Point m_scrollPoint;
};

}
