#pragma once

#include <platform/graphics/Color.h>
#include <platform/ui/ActionCell.h>

namespace ns {

// How a button's state follows a click.
enum class ButtonType : int {
    MomentaryPushIn = 0, // state unchanged
    PushOnPushOff = 1,   // off and on in turn
    Switch = 3,          // a check box: off and on in turn
    Radio = 4,           // on; the radio buttons beside it with the same action go off
};

// The cell of a button: a bezel (when bordered) and the title over it. Subclasses replace either
// part through the two drawing entry points.
class ButtonCell : public ActionCell {
    NS_MAKEABLE_OBJECT(ButtonCell, ActionCell)
public:
    ButtonCell() = default;

    ButtonType buttonType() const { return m_buttonType; }
    void setButtonType(ButtonType type) { m_buttonType = type; }
    bool isBordered() const { return m_bordered; }
    void setBordered(bool);
    // The bezel's fill; none draws the standard one.
    virtual ColorRef backgroundColor() const { return m_backgroundColor; }
    void setBackgroundColor(ColorRef);

    // The bezel when bordered, then the interior.
    void drawWithFrame(Rect cellFrame, View& controlView) override;
    // A rounded rectangle, darker while highlighted.
    virtual void drawBezelWithFrame(Rect frame, View& controlView);
    // The title, centred; grey while disabled.
    void drawInteriorWithFrame(Rect cellFrame, View& controlView) override;

    bool setInterfaceProperty(const std::string& name, const std::string& text) override;

private:
    ButtonType m_buttonType = ButtonType::MomentaryPushIn;
    bool m_bordered = true;
    ColorRef m_backgroundColor;
};

}
