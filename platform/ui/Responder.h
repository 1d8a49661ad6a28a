#pragma once

#include <platform/foundation/Object.h>
#include <platform/ui/InterfaceObject.h>

#include <functional>
#include <map>
#include <memory>
#include <string>

namespace ns {

class Event;

// A link of the responder chain. Input that a responder does not handle goes on to its next
// responder; the chain ends where there is none. The link does not own.
//
// Actions: a responder answers an action when it has registered a handler under the action's
// full name, colon included ("toggleEnabled:"), usually in its constructor or awakeFromNib. A
// control sends its action to its target when the target answers it, or else up the responder
// chain to the first responder that does (Application::sendAction).
class Responder : public Object, public InterfaceObject {
    NS_OBJECT(Responder, Object)
public:
    std::shared_ptr<Responder> nextResponder() const { return m_nextResponder.lock(); }
    virtual void setNextResponder(const std::shared_ptr<Responder>& responder) { m_nextResponder = responder; }
    // Whether a click makes this responder its window's first responder (the one keys go to).
    virtual bool acceptsFirstResponder() const { return false; }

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

    // The sender is the control (or other object) that sends the action; it may be none.
    using ActionHandler = std::function<void(const std::shared_ptr<Object>& sender)>;
    // Registers (or, with an empty handler, removes) the handler of an action.
    void registerAction(const std::string& action, ActionHandler handler);
    bool respondsToAction(const std::string& action) const;
    // Runs the handler; false when this responder does not answer the action.
    bool performAction(const std::string& action, const std::shared_ptr<Object>& sender);

private:
    std::map<std::string, ActionHandler> m_actions;
    std::weak_ptr<Responder> m_nextResponder;
};

}
