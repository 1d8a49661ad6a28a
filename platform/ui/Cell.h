#pragma once

#include <platform/foundation/Geometry.h>
#include <platform/foundation/Object.h>
#include <platform/graphics/Font.h>
#include <platform/ui/InterfaceObject.h>

#include <memory>
#include <string>

namespace ns {

class View;

// The states of a button (and of any cell that has one).
enum ControlStateValue : int {
    ControlStateValueMixed = -1,
    ControlStateValueOff = 0,
    ControlStateValueOn = 1,
};

// What lies behind a cell's content; a cell may draw lighter content on a dark (emphasized) one.
enum class BackgroundStyle : int {
    Normal = 0,
    Emphasized = 1,
    Raised = 2,
    Lowered = 3,
};

// What a control shows and the state it shows, drawn into the control's bounds. A control holds
// its cell strongly; the cell's link back to its control view does not own.
class Cell : public Object, public InterfaceObject {
    NS_MAKEABLE_OBJECT(Cell, Object)
public:
    Cell() = default;

    std::shared_ptr<View> controlView() const { return m_controlView.lock(); }
    void setControlView(const std::shared_ptr<View>& view) { m_controlView = view; }

    // Every setter below asks the control view for a redraw when the value changes.
    int state() const { return m_state; }
    virtual void setState(int state);
    bool isEnabled() const { return m_enabled; }
    virtual void setEnabled(bool);
    // Pressed while the mouse is held down over the control.
    bool isHighlighted() const { return m_highlighted; }
    virtual void setHighlighted(bool);
    const std::string& title() const { return m_title; }
    void setTitle(const std::string&);
    const Font& font() const { return m_font; }
    void setFont(const Font&);
    BackgroundStyle backgroundStyle() const { return m_backgroundStyle; }
    virtual void setBackgroundStyle(BackgroundStyle);

    // Draws the whole cell into the current graphics context: the base draws the interior only.
    virtual void drawWithFrame(Rect cellFrame, View& controlView);
    // The content: the base draws the title at the left, centred vertically.
    virtual void drawInteriorWithFrame(Rect cellFrame, View& controlView);

    bool setInterfaceProperty(const std::string& name, const std::string& text) override;

protected:
    void controlViewNeedsDisplay() const;

private:
    std::weak_ptr<View> m_controlView;
    int m_state = ControlStateValueOff;
    bool m_enabled = true;
    bool m_highlighted = false;
    std::string m_title;
    Font m_font = Font::systemFontOfSize(13);
    BackgroundStyle m_backgroundStyle = BackgroundStyle::Normal;
};

}
