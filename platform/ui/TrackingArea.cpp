/*
 * Works out which rectangle a tracking area covers and whether it is active in a view, from its
 * option bits, the view's window and a weakly held owner.
 */
#include <platform/ui/Window.h>
#include <platform/ui/TrackingArea.h>
#include <platform/ui/View.h>

namespace ns {

TrackingArea::TrackingArea(Rect rect, unsigned options, const std::shared_ptr<Responder>& owner)
    : m_rect(rect)
    , m_options(options)
    , m_owner(owner)
    , m_inside((options & TrackingAssumeInside) != 0)
{
}

Rect TrackingArea::effectiveRect(const View& view) const
{
    return (m_options & TrackingInVisibleRect) ? view.visibleRect() : m_rect;
}

bool TrackingArea::isActiveIn(const View& view) const
{
    if (m_options & (TrackingActiveAlways | TrackingActiveInActiveApp))
        return true;
    auto window = view.window();
    if (!window)
        return false;
    if ((m_options & TrackingActiveInKeyWindow) && window->isKeyWindow())
        return true;
    if (m_options & TrackingActiveWhenFirstResponder) {
        // The owner is locked and tested first, so that an owner already gone does not match a
        // window without a first responder.
        auto owner = m_owner.lock();
        return owner && window->firstResponder() == owner;
    }
    return false;
}

}
