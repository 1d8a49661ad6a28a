/*
 * Passes input events along the chain of next responders, and keeps a table of action handlers by
 * name. An event enters at dispatch, which calls the virtual operation for its type; an operation
 * that no subclass overrides hands the event to the same operation of the next responder.
 */
#include <platform/ui/Event.h>
#include <platform/ui/Responder.h>

namespace ns {

// The next responder is locked into a shared_ptr for the length of the call, so it cannot go away
// while it handles the event. At the end of the chain the event is dropped.
#define NS_PASS_ON(operation)                        \
    void Responder::operation(const Event& event)    \
    {                                                \
        if (auto next = nextResponder())             \
            next->operation(event);                  \
    }

NS_PASS_ON(mouseDown)
NS_PASS_ON(mouseUp)
NS_PASS_ON(mouseDragged)
NS_PASS_ON(mouseMoved)
NS_PASS_ON(mouseEntered)
NS_PASS_ON(mouseExited)
NS_PASS_ON(rightMouseDown)
NS_PASS_ON(rightMouseUp)
NS_PASS_ON(scrollWheel)
NS_PASS_ON(keyDown)
NS_PASS_ON(keyUp)
NS_PASS_ON(beginGestureWithEvent)
NS_PASS_ON(endGestureWithEvent)

#undef NS_PASS_ON

void Responder::dispatch(const Event& event)
{
    switch (event.type()) {
    case EventType::LeftMouseDown: return mouseDown(event);
    case EventType::LeftMouseUp: return mouseUp(event);
    case EventType::RightMouseDown: return rightMouseDown(event);
    case EventType::RightMouseUp: return rightMouseUp(event);
    case EventType::MouseMoved: return mouseMoved(event);
    case EventType::LeftMouseDragged: return mouseDragged(event);
    case EventType::MouseEntered: return mouseEntered(event);
    case EventType::MouseExited: return mouseExited(event);
    case EventType::ScrollWheel: return scrollWheel(event);
    case EventType::KeyDown: return keyDown(event);
    case EventType::KeyUp: return keyUp(event);
    case EventType::BeginGesture: return beginGestureWithEvent(event);
    case EventType::EndGesture: return endGestureWithEvent(event);
    }
}

void Responder::registerAction(const std::string& action, ActionHandler handler)
{
    // Empty handlers are never stored, so performAction can call what it finds without testing it.
    if (handler)
        m_actions[action] = std::move(handler);
    else
        m_actions.erase(action);
}

bool Responder::respondsToAction(const std::string& action) const
{
    return m_actions.contains(action);
}

bool Responder::performAction(const std::string& action, const std::shared_ptr<Object>& sender)
{
    auto it = m_actions.find(action);
    if (it == m_actions.end())
        return false;
    // NOTE: a copy, so a handler that re-registers or removes its own action runs to its end.
    auto handler = it->second;
    // The result tells that a handler ran, not what it achieved.
    handler(sender);
    return true;
}

}
