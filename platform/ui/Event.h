#pragma once

#include <platform/foundation/Geometry.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace ns {

class TrackingArea;
class View;
class Window;

enum class EventType {
    LeftMouseDown,
    LeftMouseUp,
    RightMouseDown,
    RightMouseUp,
    MouseMoved,
    LeftMouseDragged,
    MouseEntered,
    MouseExited,
    ScrollWheel,
    KeyDown,
    KeyUp,
    BeginGesture,
    EndGesture,
};

enum EventModifierFlags : unsigned {
    EventModifierFlagShift = 1 << 17,
    EventModifierFlagControl = 1 << 18,
    EventModifierFlagOption = 1 << 19,
    EventModifierFlagCommand = 1 << 20,
};

enum TouchPhase : unsigned {
    TouchPhaseBegan = 1 << 0,
    TouchPhaseMoved = 1 << 1,
    TouchPhaseStationary = 1 << 2,
    TouchPhaseEnded = 1 << 3,
    TouchPhaseCancelled = 1 << 4,
    TouchPhaseTouching = TouchPhaseBegan | TouchPhaseMoved | TouchPhaseStationary,
    TouchPhaseAny = ~0u,
};

// Which event types a local monitor sees: EventMaskAny, or the masks of types or'ed together.
using EventMask = std::uint64_t;
constexpr EventMask eventMaskFromType(EventType type) { return EventMask { 1 } << static_cast<unsigned>(type); }
constexpr EventMask EventMaskAny = ~EventMask { 0 };

// One finger on the trackpad: an identity that stays the same for the finger's whole contact, and
// its position across the trackpad, 0 to 1 on both axes.
struct Touch {
    std::uint64_t identity = 0;
    Point normalizedPosition;
    TouchPhase phase = TouchPhaseBegan;
};

// Mouse, key and gesture input, in the coordinates of its window (origin bottom left, y up).
class Event {
public:
    static Event mouse(EventType, Point locationInWindow, const std::shared_ptr<Window>& = nullptr, unsigned modifierFlags = 0, int clickCount = 1);
    static Event key(EventType, std::string characters, unsigned short keyCode, const std::shared_ptr<Window>& = nullptr, unsigned modifierFlags = 0);
    static Event scroll(Point locationInWindow, double deltaX, double deltaY, const std::shared_ptr<Window>& = nullptr, unsigned modifierFlags = 0);
    static Event gesture(EventType, std::vector<Touch> touches, const std::shared_ptr<Window>& = nullptr);
    // Entered, exited or moved, made by a tracking area for its owner.
    static Event tracking(EventType, Point locationInWindow, const std::shared_ptr<Window>&, const std::shared_ptr<TrackingArea>&);

    EventType type() const { return m_type; }
    Point locationInWindow() const { return m_location; }
    unsigned modifierFlags() const { return m_modifierFlags; }
    int clickCount() const { return m_clickCount; }
    const std::string& characters() const { return m_characters; }
    unsigned short keyCode() const { return m_keyCode; }
    double scrollingDeltaX() const { return m_deltaX; }
    double scrollingDeltaY() const { return m_deltaY; }
    std::shared_ptr<Window> window() const { return m_window.lock(); }
    // The area that made an entered, exited or moved event; none for the others.
    std::shared_ptr<TrackingArea> trackingArea() const { return m_trackingArea; }
    bool isMouseEvent() const;

    // The touches in any of the phases; the view is accepted for the platform's form and not used:
    // touches are not tied to a view.
    std::vector<Touch> touchesMatchingPhase(unsigned phases, const std::shared_ptr<View>& = nullptr) const;

private:
    Event(EventType type) : m_type(type) { }

    EventType m_type;
    Point m_location;
    unsigned m_modifierFlags = 0;
    int m_clickCount = 0;
    std::string m_characters;
    unsigned short m_keyCode = 0;
    double m_deltaX = 0;
    double m_deltaY = 0;
    std::vector<Touch> m_touches;
    std::weak_ptr<Window> m_window;
    std::shared_ptr<TrackingArea> m_trackingArea;
};

}
