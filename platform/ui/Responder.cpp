#include <platform/ui/Event.h>
#include <platform/ui/Responder.h>

namespace ns {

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

}
