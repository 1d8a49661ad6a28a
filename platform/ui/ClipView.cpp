/*
 * Scrolls by moving the document's frame to minus the scroll point, after limiting that point to
 * the document.
 */
#include <platform/ui/ClipView.h>

#include <algorithm>

namespace ns {

void ClipView::setDocumentView(const std::shared_ptr<View>& view)
{
    // Setting the same document again keeps its scroll position.
    if (view == m_documentView)
        return;
    if (m_documentView)
        m_documentView->removeFromSuperview();
    // Stored before addSubview, so isFlipped already answers for the new document when it is
    // added.
    m_documentView = view;
    m_scrollPoint = {};
    if (!view)
        return;
    view->setFrameOrigin({});
    addSubview(view);
}

Point ClipView::constrained(Point point) const
{
    if (!m_documentView)
        return {};
    Size document = m_documentView->frame().size;
    Size visible = frame().size;
    // A document 500 high in a view 200 high scrolls from 0 to 300, so 450 becomes 300. The inner
    // max keeps the upper limit at 0 for a smaller document, as std::clamp needs low <= high.
    return { std::clamp(point.x, 0.0, std::max(0.0, document.width - visible.width)),
        std::clamp(point.y, 0.0, std::max(0.0, document.height - visible.height)) };
}

bool ClipView::scrollToPoint(Point point)
{
    Point target = constrained(point);
    bool moved = target != m_scrollPoint;
    m_scrollPoint = target;
    if (m_documentView)
        m_documentView->setFrameOrigin({ -target.x, -target.y });
    return moved;
}

Rect ClipView::documentVisibleRect() const
{
    return { m_scrollPoint, frame().size };
}

void ClipView::resizeSubviewsWithOldSize(Size oldSize)
{
    // The base runs first, so the limits come from the sizes after the resize.
    View::resizeSubviewsWithOldSize(oldSize);
    reflectDocumentFrame();
}

}
