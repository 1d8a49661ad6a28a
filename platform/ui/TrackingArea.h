#pragma once

#include <platform/foundation/Geometry.h>
#include <platform/foundation/Object.h>

#include <memory>

namespace ns {

class Responder;
class View;

enum TrackingAreaOptions : unsigned {
    TrackingMouseEnteredAndExited = 0x01,
    TrackingActiveWhenFirstResponder = 0x10,
    TrackingActiveInKeyWindow = 0x20,
    TrackingActiveInActiveApp = 0x40,
    TrackingActiveAlways = 0x80,
    TrackingAssumeInside = 0x100,
    TrackingInVisibleRect = 0x200,
};

// A rectangle of a view whose owner is told when the pointer enters and leaves it (mouseEntered,
// mouseExited, with the area in the event).
// The view holds its areas strongly; an area's owner does not own.
//
// As the pointer moves over a window, each area of its views compares where the pointer is now
// with where it was. An area is active always, only in the key window, only while its owner is the
// window's first responder, or while the application is active (headless: always). The pointer
// starts outside every area, or inside with TrackingAssumeInside, so that the first event is an
// exit. With TrackingInVisibleRect the area is the view's visible rectangle at each move, whatever
// rectangle it was made with. A hidden view's areas see the pointer outside.
class TrackingArea final : public Object {
    NS_OBJECT(TrackingArea, Object)
public:
    TrackingArea(Rect rect, unsigned options, const std::shared_ptr<Responder>& owner);

    Rect rect() const { return m_rect; }
    unsigned options() const { return m_options; }
    std::shared_ptr<Responder> owner() const { return m_owner.lock(); }

    // The area in its view's coordinates now.
    Rect effectiveRect(const View&) const;
    bool isActiveIn(const View&) const;
    // Where the area last saw the pointer.
    bool isInside() const { return m_inside; }
    void setInside(bool inside) { m_inside = inside; }

private:
    Rect m_rect;
    unsigned m_options;
    std::weak_ptr<Responder> m_owner;
    bool m_inside;
};

}
