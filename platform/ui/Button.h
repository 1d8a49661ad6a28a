#pragma once

#include <platform/ui/ButtonCell.h>
#include <platform/ui/Control.h>

namespace ns {

// A push button, check box or radio button. A click (press and release inside) changes the state
// as the button type says and then sends the action; a disabled button ignores presses. While
// the mouse is held the cell is highlighted as long as the pointer is inside.
class Button : public Control {
    NS_MAKEABLE_OBJECT(Button, Control)
public:
    Button() = default;
    explicit Button(Rect frame) : Control(frame) { }

    const ClassInfo& cellClass() const override;
    // Cells draw in a flipped button: y grows downwards from the top.
    bool isFlipped() const override { return true; }
    // The cell when it is a button cell (an interface file may give a button another cell).
    std::shared_ptr<ButtonCell> buttonCell() const { return std::dynamic_pointer_cast<ButtonCell>(cell()); }

    const std::string& title() const { return cell()->title(); }
    void setTitle(const std::string& title) { cell()->setTitle(title); }
    int state() const { return cell()->state(); }
    void setState(int state) { cell()->setState(state); }
    ButtonType buttonType() const;
    void setButtonType(ButtonType);

    // A click done by code (the accessibility press): the state change and the action, when enabled.
    void performClick();

    void mouseDown(const Event&) override;
    void mouseDragged(const Event&) override;
    void mouseUp(const Event&) override;

    // An element of its own whose title is the button's; its one action is the press.
    bool accessibilityIsIgnored() const override { return false; }
    std::vector<std::string> accessibilityActionNames() const override;
    bool accessibilityPerformAction(const std::string& action) override;

protected:
    std::optional<std::string> accessibilityOwnAttributeValue(const std::string& attribute) const override;

private:
    bool isInside(const Event&) const;
    void advanceState();

    bool m_tracking = false;
};

}
