/*
 * Builds input events through one factory per kind of input, each filling in the fields that kind
 * carries and leaving the rest at their defaults. An event refers to its window weakly, so
 * window() gives null once the window is gone, but it keeps its tracking area alive. The queries
 * at the end sort events by type and touches by phase.
 */
#include <platform/ui/Event.h>

namespace ns {

Event Event::mouse(EventType type, Point location, const std::shared_ptr<Window>& window, unsigned modifierFlags, int clickCount)
{
    Event event(type);
    event.m_location = location;
    event.m_window = window;
    event.m_modifierFlags = modifierFlags;
    event.m_clickCount = clickCount;
    return event;
}

Event Event::key(EventType type, std::string characters, unsigned short keyCode, const std::shared_ptr<Window>& window, unsigned modifierFlags)
{
    Event event(type);
    event.m_characters = std::move(characters);
    event.m_keyCode = keyCode;
    event.m_window = window;
    event.m_modifierFlags = modifierFlags;
    return event;
}

Event Event::scroll(Point location, double deltaX, double deltaY, const std::shared_ptr<Window>& window, unsigned modifierFlags)
{
    Event event(EventType::ScrollWheel);
    event.m_location = location;
    event.m_deltaX = deltaX;
    event.m_deltaY = deltaY;
    event.m_window = window;
    event.m_modifierFlags = modifierFlags;
    return event;
}

Event Event::gesture(EventType type, std::vector<Touch> touches, const std::shared_ptr<Window>& window)
{
    Event event(type);
    event.m_touches = std::move(touches);
    event.m_window = window;
    return event;
}

// Passes a click count of 0, where mouse would default to 1, since no button press is behind the
// event.
Event Event::tracking(EventType type, Point location, const std::shared_ptr<Window>& window, const std::shared_ptr<TrackingArea>& area)
{
    Event event = mouse(type, location, window, 0, 0);
    event.m_trackingArea = area;
    return event;
}

// Scrolling counts as a mouse event; keys and gestures do not.
bool Event::isMouseEvent() const
{
    switch (m_type) {
    case EventType::LeftMouseDown:
    case EventType::LeftMouseUp:
    case EventType::RightMouseDown:
    case EventType::RightMouseUp:
    case EventType::MouseMoved:
    case EventType::LeftMouseDragged:
    case EventType::MouseEntered:
    case EventType::MouseExited:
    case EventType::ScrollWheel:
        return true;
    default:
        return false;
    }
}

std::vector<Touch> Event::touchesMatchingPhase(unsigned phases, const std::shared_ptr<View>&) const
{
    std::vector<Touch> touches;
    for (auto& touch : m_touches) {
        // `phases` is a mask: TouchPhaseTouching takes touches that began, moved or rest and drops
        // ended and cancelled ones, and 0 matches none.
        if (touch.phase & phases)
            touches.push_back(touch);
    }
    return touches;
}

}
