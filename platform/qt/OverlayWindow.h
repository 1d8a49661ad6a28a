#pragma once

#include <QColor>
#include <QWidget>

namespace ns {
class Window;
}

namespace ns::qt {

// The real window of an overlay panel: borderless, above every other window, never focused,
// filled with the panel's colour and blended by the compositing manager at the panel's opacity.
// With `passesClicks` every click goes through it to the windows beneath.
class OverlayWindow final : public QWidget {
public:
    explicit OverlayWindow(bool passesClicks);
    bool passesClicks() const { return m_passesClicks; }

    // Takes the panel's frame, colour and opacity; `mainScreen` is the Qt geometry of the main
    // screen, where ns frames have their origin.
    void apply(const Window&, const QRect& mainScreen);

    // Whether the panel is ordered in with a frame that can be shown.
    bool wantsToBeShown() const { return m_wantsToBeShown; }
    void setShown(bool);

    // True when `window` is shown as an overlay: a non-activating panel.
    static bool isOverlay(const Window&);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QColor m_color;
    double m_opacity = -1;
    bool m_wantsToBeShown = false;
    bool m_passesClicks;
};

}
