#pragma once

#include <platform/Object.h>
#include <platform/ui/InterfaceObject.h>

#include <memory>

namespace ns {

class Event;

// A link of the responder chain. Input that a responder does not handle goes on to its next
// responder; the chain ends where there is none. The link does not own.
class Responder : public Object, public InterfaceObject {
    NS_OBJECT(Responder, Object)
public:
    std::shared_ptr<Responder> nextResponder() const { return m_nextResponder.lock(); }
    virtual void setNextResponder(const std::shared_ptr<Responder>& responder) { m_nextResponder = responder; }

    virtual void mouseDown(const Event&);
    virtual void mouseUp(const Event&);
    virtual void mouseDragged(const Event&);
    virtual void mouseMoved(const Event&);
    virtual void mouseEntered(const Event&);
    virtual void mouseExited(const Event&);
    virtual void rightMouseDown(const Event&);
    virtual void rightMouseUp(const Event&);
    virtual void scrollWheel(const Event&);
    virtual void keyDown(const Event&);
    virtual void keyUp(const Event&);
    virtual void beginGestureWithEvent(const Event&);
    virtual void endGestureWithEvent(const Event&);

    // Sends the event to the operation its type names.
    void dispatch(const Event&);

private:
    std::weak_ptr<Responder> m_nextResponder;
};

}
