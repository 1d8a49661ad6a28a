#pragma once

#include <platform/foundation/Geometry.h>
#include <platform/foundation/Object.h>

#include <functional>
#include <memory>
#include <vector>

namespace ns {

class Menu;
class StatusBarButton;
class StatusItem;
class View;
class Window;

// A status item's length that follows what it shows.
inline constexpr double VariableStatusItemLength = -1;

// The tray: the status items of this process, each shown by the desktop as a tray icon.
class StatusBar final : public Object {
    NS_OBJECT(StatusBar, Object)
public:
    static std::shared_ptr<StatusBar> systemStatusBar();

    // The height of the tray and of every item in it.
    double thickness() const;
    // A new item, held by the bar until it is removed.
    std::shared_ptr<StatusItem> statusItemWithLength(double length);
    void removeStatusItem(const std::shared_ptr<StatusItem>& item);
    const std::vector<std::shared_ptr<StatusItem>>& statusItems() const { return m_items; }
    // The item whose window this is, if any: the backend shows such a window as a tray icon.
    std::shared_ptr<StatusItem> statusItemForWindow(const Window& window) const;

    StatusBar();

private:
    std::vector<std::shared_ptr<StatusItem>> m_items;
};

// One item of the tray. On the newer system profile it has a button (an image left of an optional
// title); on the older profile it has none and shows a custom view instead, which draws itself. The
// button or view lives in the item's own window (never ordered in): the desktop shows what that
// window drew as the item's icon, and a click on the icon becomes an event in that window.
class StatusItem final : public Object {
    NS_OBJECT(StatusItem, Object)
public:
    double length() const { return m_length; }
    void setLength(double length);

    // None on the older profile (where the platform's status item does not answer "button").
    std::shared_ptr<StatusBarButton> button() const;
    std::shared_ptr<View> view() const;
    void setView(const std::shared_ptr<View>& view);

    // The window that holds the button or the view: length (24 while variable) × the bar's thickness.
    std::shared_ptr<Window> window() const;

    // Pops `menu` up at the item and tracks it, the run loop in its event-tracking mode; returns
    // when the menu has closed (after its delegate heard menuDidClose and the chosen action went out).
    void popUpStatusItemMenu(const std::shared_ptr<Menu>& menu);
    // Fills `rect` (in the current graphics context) with the tray's background: the tray's own
    // shows through unless highlighted, when it takes the colour of an open menu's item.
    void drawStatusBarBackgroundInRect(Rect rect, bool highlight);

    // The display pass's part, for every item after each pass: first the item's owner may bring
    // what it shows up to date (the handler), then, when the window has views to draw, they are
    // drawn and the backend is told. An item's button asks for a pass when it changes; whoever
    // marks the item's view must ask for one too.
    void setWillDisplayHandler(std::function<void()> handler) { m_willDisplay = std::move(handler); }
    void displayIfNeeded();

    // A click on the icon as the desktop reports it: the events that click makes in the item's
    // window go through Application::sendEvent. With a button: a left-button press, or a right-button
    // release; with a view: a press of that button.
    void performClick(bool rightButton, unsigned modifierFlags = 0);

    StatusItem() = default;

private:
    friend class StatusBar;
    void attach(double length);

    double m_length = VariableStatusItemLength;
    std::shared_ptr<Window> m_window;
    std::shared_ptr<StatusBarButton> m_button;
    std::shared_ptr<View> m_view;
    std::function<void()> m_willDisplay;
};

}
