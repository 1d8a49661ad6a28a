#pragma once

#include <platform/ui/Window.h>
#include <platform/ui/View.h>

namespace ns {

// One of a window's standard buttons in its title bar: a click (press and release over it) closes,
// minimises, zooms or switches the window to full screen.
class WindowButtonView final : public View {
    NS_OBJECT(WindowButtonView, View)
public:
    static constexpr double Diameter = 12;

    WindowButtonView(WindowButton kind, Rect frame) : View(frame), m_kind(kind) { }
    WindowButton kind() const { return m_kind; }
    bool isEnabled() const { return m_enabled; }
    void setEnabled(bool enabled)
    {
        m_enabled = enabled;
        setNeedsDisplay(true);
    }

    // What a click does.
    void performClick();

    void drawRect(Rect dirtyRect) override;
    void mouseDown(const Event&) override;
    void mouseUp(const Event&) override;

private:
    WindowButton m_kind;
    bool m_enabled = true;
    bool m_pressed = false;
};

}
