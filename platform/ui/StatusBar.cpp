/*
 * Keeps the list of status items and gives each a borderless window of its own, whose drawn
 * content the backend receives. An item is listed by statusItemWithLength and then built by
 * attach; from there each display pass calls displayIfNeeded, which draws what is marked and tells
 * the backend. Clicks come in through performClick and leave as mouse events for the item's
 * window. Changes to an item's length also go to the backend at once.
 */
#include <platform/ui/Backend.h>
#include <platform/foundation/RunLoop.h>
#include <platform/foundation/Screen.h>
#include <platform/foundation/System.h>
#include <platform/ui/Window.h>
#include <platform/graphics/GraphicsContext.h>
#include <platform/ui/Application.h>
#include <platform/ui/Event.h>
#include <platform/ui/Menu.h>
#include <platform/ui/StatusBar.h>
#include <platform/ui/StatusBarButton.h>
#include <platform/ui/View.h>

#include <algorithm>

namespace ns {

namespace {

constexpr double kVariableLengthWidth = 24;

// The width of an item's window: a variable length shows the standard width until it is set.
double widthForLength(double length)
{
    // A length of -1 gives 24; zero and above are taken as they are.
    return length < 0 ? kVariableLengthWidth : length;
}

}

std::shared_ptr<StatusBar> StatusBar::systemStatusBar()
{
    static const auto bar = std::make_shared<StatusBar>();
    return bar;
}

StatusBar::StatusBar()
{
    // NOTE: the bar lives as long as the process (systemStatusBar holds it), so the hook may refer to it.
    RunLoop::main().addDisplayPassHook([this] {
        // A display handler may add or remove items, which would upset a loop over m_items itself.
        // The copy also keeps a removed item alive until the pass is over.
        auto items = m_items;
        for (auto& item : items)
            item->displayIfNeeded();
    });
}

double StatusBar::thickness() const
{
    return Backend::current().statusBarThickness();
}

std::shared_ptr<StatusItem> StatusBar::statusItemWithLength(double length)
{
    auto item = std::make_shared<StatusItem>();
    // Listed before attach, so the item can already be found in the bar when attach reports it to
    // the backend.
    m_items.push_back(item);
    item->attach(length);
    return item;
}

void StatusBar::removeStatusItem(const std::shared_ptr<StatusItem>& item)
{
    auto it = std::find(m_items.begin(), m_items.end(), item);
    if (it == m_items.end())
        return;
    // The backend hears of the removal while the item is still listed and alive; the erase may
    // release the last reference to it.
    Backend::current().statusItemWillBeRemoved(*item);
    m_items.erase(it);
}

std::shared_ptr<StatusItem> StatusBar::statusItemForWindow(const Window& window) const
{
    for (auto& item : m_items) {
        if (item->window().get() == &window)
            return item;
    }
    return nullptr;
}

void StatusItem::attach(double length)
{
    // The length is kept as given, so a variable item still reports -1 while its window is 24
    // wide.
    m_length = length;
    double width = widthForLength(length);
    m_window = Window::make(makeRect(0, 0, width, StatusBar::systemStatusBar()->thickness()), WindowStyleMaskBorderless, BackingStoreType::Buffered, true);
    // The tray shows through wherever the item draws nothing.
    m_window->setBackgroundColor(Color::calibratedWhite(0, 0));
    if (System::instancesRespondToSelector("NSStatusItem", "button")) {
        // The button fills the window, and its resizing mask is there to keep it so when setLength
        // changes the width.
        m_button = std::make_shared<StatusBarButton>(makeRect(0, 0, width, m_window->frame().height()));
        m_button->setAutoresizingMask(ViewWidthSizable | ViewHeightSizable);
        m_window->setContentView(m_button);
    }
    // Comes last, so the backend is told of an item whose window and content are in place.
    Backend::current().statusItemDidChange(*this);
}

void StatusItem::setLength(double length)
{
    m_length = length;
    // An item that was never attached has no window and only remembers the length.
    if (m_window) {
        Rect frame = m_window->frame();
        frame.size.width = widthForLength(length);
        m_window->setFrame(frame, false);
    }
    Backend::current().statusItemDidChange(*this);
}

std::shared_ptr<StatusBarButton> StatusItem::button() const
{
    return m_button;
}

std::shared_ptr<View> StatusItem::view() const
{
    return m_view;
}

void StatusItem::setView(const std::shared_ptr<View>& view)
{
    m_view = view;
    if (m_window && view)
        m_window->setContentView(view);
}

std::shared_ptr<Window> StatusItem::window() const
{
    return m_window;
}

void StatusItem::popUpStatusItemMenu(const std::shared_ptr<Menu>& menu)
{
    if (!menu)
        return;
    Rect frame = Backend::current().statusItemFrame(*this);
    // A tray in the lower half of its screen (a panel at the bottom): the menu opens above the
    // icon, so that it covers neither the icon nor the panel.
    Point centre { frame.minX() + frame.width() / 2, frame.minY() + frame.height() / 2 };
    auto screens = Backend::current().screens();
    auto on = std::find_if(screens.begin(), screens.end(), [&](const ScreenRecord& s) { return pointInRect(centre, s.frame); });
    // With y growing upwards on a screen 1080 high, an item from 0 to 24 has its centre at 12,
    // below 540, so the menu opens upwards from 24. An item from 1056 to 1080 opens its menu from
    // 1056 in the default direction, as does one whose centre is on no screen.
    if (on != screens.end() && centre.y < on->frame.minY() + on->frame.height() / 2)
        menu->popUpMenuPositioningItem(nullptr, { frame.minX(), frame.maxY() }, nullptr, MenuDirection::Up);
    else
        menu->popUpMenuPositioningItem(nullptr, frame.origin, nullptr);
}

void StatusItem::drawStatusBarBackgroundInRect(Rect rect, bool highlight)
{
    auto* context = GraphicsContext::current();
    if (!context || !highlight)
        return;
    // The saved state keeps the fill colour from leaking into what the caller draws next.
    context->saveGraphicsState();
    context->setFillColor(Color::calibratedRGB(0.19, 0.45, 0.88, 1));
    context->fillRect(rect);
    context->restoreGraphicsState();
}

void StatusItem::displayIfNeeded()
{
    // Runs before the test below, because the handler may be what marks the views for drawing.
    if (m_willDisplay)
        m_willDisplay();
    if (!m_window || !m_window->viewsNeedDisplay())
        return;
    // The window is drawn before the backend is told, so that the new content is there when it
    // hears of the change.
    Backend::current().displayWindow(*m_window);
    Backend::current().statusItemDidChange(*this);
}

void StatusItem::performClick(bool rightButton, unsigned modifierFlags)
{
    if (!m_window)
        return;
    // In the window's own coordinates, so the frame's origin plays no part.
    Point centre { m_window->frame().width() / 2, m_window->frame().height() / 2 };
    EventType type = rightButton ? (m_button ? EventType::RightMouseUp : EventType::RightMouseDown) : EventType::LeftMouseDown;
    Application::sharedApplication()->sendEvent(Event::mouse(type, centre, m_window, modifierFlags));
}

Rect Backend::statusItemFrame(const StatusItem& item) const
{
    Rect screen;
    if (auto main = Screen::mainScreen())
        screen = main->frame();
    // The item sits in the top right corner of the main screen: on 1920 by 1080, a width of 24 and
    // a thickness of 22 put its origin at (1896, 1058).
    double width = item.window() ? item.window()->frame().width() : kVariableLengthWidth;
    double height = statusBarThickness();
    return makeRect(screen.maxX() - width, screen.maxY() - height, width, height);
}

}
