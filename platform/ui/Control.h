#pragma once

#include <platform/foundation/ClassInfo.h>
#include <platform/ui/Cell.h>
#include <platform/ui/View.h>

#include <memory>
#include <string>

namespace ns {

// A view that the user acts on and that sends an action to a target when they do. Its state and
// drawing live in its cell, made on first use from cellClass() (an interface file may name another
// cell class with `cellClass`; attributes the control does not know go to its cell).
//
// The target does not own. sendAction delivers as Application::sendAction says: to the target
// when it answers the action, and without a target up the responder chain from the control.
class Control : public View {
    NS_MAKEABLE_OBJECT(Control, View)
public:
    Control() = default;
    explicit Control(Rect frame) : View(frame) { }

    // The class of the cell a control of this class makes.
    virtual const ClassInfo& cellClass() const;
    std::shared_ptr<Cell> cell() const;
    void setCell(const std::shared_ptr<Cell>& cell);

    bool isEnabled() const { return cell()->isEnabled(); }
    virtual void setEnabled(bool flag);

    std::shared_ptr<Object> target() const { return m_target.lock(); }
    void setTarget(const std::weak_ptr<Object>& target) { m_target = target; }
    const std::string& action() const { return m_action; }
    void setAction(const std::string& action) { m_action = action; }
    long tag() const { return m_tag; }
    void setTag(long tag) { m_tag = tag; }

    const Font& font() const { return cell()->font(); }
    void setFont(const Font& font) { cell()->setFont(font); }

    // Sends `action` with this control as the sender; false when nobody answered it (or the action
    // is empty).
    bool sendAction(const std::string& action, const std::shared_ptr<Object>& target);

    // The cell draws the whole bounds.
    void drawRect(Rect dirtyRect) override;

    // An enabled control takes the focus on a click and is in the key-view loop. Space does what
    // the accessibility press does (a button's click, a switch's toggle), when the control has
    // that action; other keys go on.
    bool acceptsFirstResponder() const override { return isEnabled(); }
    void keyDown(const Event&) override;

    bool setInterfaceProperty(const std::string& name, const std::string& text) override;
    bool setInterfaceAction(const std::string& action, const std::weak_ptr<Object>& target) override;
    // Also wakes the cell, which the interface file made through this control.
    void awakeFromNib() override;

private:
    std::shared_ptr<View> self() const;

    mutable std::shared_ptr<Cell> m_cell;
    std::weak_ptr<Object> m_target;
    std::string m_action;
    long m_tag = 0;
};

}
