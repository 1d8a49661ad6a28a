/*
 * Turns wheel deltas into scroll positions of a clip view and finds the document view among loaded
 * subviews.
 */
#include <platform/ui/Event.h>
#include <platform/ui/ScrollView.h>

namespace ns {

ScrollView::ScrollView(Rect frame)
    : View(frame)
    , m_contentView(std::make_shared<ClipView>(bounds()))
{
    m_contentView->setAutoresizingMask(ViewWidthSizable | ViewHeightSizable);
}

void ScrollView::attachContentView()
{
    // Later calls do nothing. The frame is set again because the bounds may have changed since the
    // constructor.
    if (!m_contentView->superview()) {
        m_contentView->setFrame(bounds());
        addSubview(m_contentView, WindowOrderingMode::Below, nullptr);
    }
}

void ScrollView::setDocumentView(const std::shared_ptr<View>& view)
{
    attachContentView();
    m_contentView->setDocumentView(view);
}

void ScrollView::scrollWheel(const Event& event)
{
    attachContentView();
    Point point = m_contentView->scrollPoint();
    // From y 100, a delta of 10 leads to 90 in a flipped clip view and to 110 otherwise.
    double towardsTop = m_contentView->isFlipped() ? -event.scrollingDeltaY() : event.scrollingDeltaY();
    m_contentView->scrollToPoint({ point.x - event.scrollingDeltaX(), point.y + towardsTop });
}

void ScrollView::awakeFromNib()
{
    View::awakeFromNib();
    attachContentView();
    // Iterates over a copy, as setDocumentView may change the subviews.
    for (auto& subview : std::vector(subviews())) {
        if (subview != m_contentView) {
            setDocumentView(subview);
            break;
        }
    }
}

}
