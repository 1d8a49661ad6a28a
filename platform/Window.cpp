/*
 * Keeps each window's state and the shared front-to-back list, and reports changes to the Backend.
 * Setters store the new value first and then call changed, so the backend finds the window up to
 * date; setting an equal value reports nothing. orderFront and orderOut maintain the list, the
 * visible flag and the key window together. Opacity can be set directly or through the
 * WindowAnimator, and both ways cancel a running animation first and end in applyAlphaValue.
 */
#include <platform/Immortal.h>
#include <platform/Window.h>

#include <algorithm>
#include <cmath>

namespace ns {

namespace {

// The weak pointer keeps the list from prolonging a window's life. The number is stored beside it
// because the pointer can no longer be locked once the destructor runs, yet the entry must still
// be found.
struct OnScreenEntry {
    std::uint64_t number;
    std::weak_ptr<Window> window;
};

// The window server's side of things: numbers, the front-to-back list and the key window.
struct WindowList {
    // Numbers start at 1, which leaves 0 to mean that there is no key window.
    std::uint64_t nextNumber = 1;
    std::vector<OnScreenEntry> frontToBack;
    std::uint64_t keyWindow = 0;
};

// NOTE: never destroyed. Windows held by other function-local statics are released during exit,
// possibly after this list would have been; their destructors still take themselves out of it.
WindowList& windowList()
{
    static Immortal<WindowList> list;
    return list.value;
}

void removeFromList(std::uint64_t number)
{
    std::erase_if(windowList().frontToBack, [&](const OnScreenEntry& e) { return e.number == number; });
}

}

WindowLevel windowLevelForKey(int key)
{
    return key == MaximumWindowLevelKey ? MaximumWindowLevel : NormalWindowLevel;
}

std::shared_ptr<Window> Window::make(Rect contentRect, unsigned styleMask, BackingStoreType backing, bool defer)
{
    // Windows have to be owned by a shared_ptr from the start, since orderFront and animator call
    // shared_from_this.
    return std::make_shared<Window>(Passkey {}, contentRect, styleMask, backing, defer);
}

std::shared_ptr<Panel> Panel::make(Rect contentRect, unsigned styleMask, BackingStoreType backing, bool defer)
{
    return std::make_shared<Panel>(Passkey {}, contentRect, styleMask, backing, defer);
}

// A new window takes the next number but is neither listed nor reported to the backend until
// something changes or orders it.
Window::Window(Passkey, Rect contentRect, unsigned styleMask, BackingStoreType backing, bool defer)
    : m_number(windowList().nextNumber++)
    , m_frame(contentRect)
    , m_styleMask(styleMask)
    , m_backing(backing)
    , m_deferred(defer)
{
}

Window::~Window()
{
    auto& list = windowList();
    removeFromList(m_number);
    // No other window is made key in its place.
    if (list.keyWindow == m_number)
        list.keyWindow = 0;
    // A running opacity animation holds the window weakly and ends at its next step.
    Backend::current().windowWillBeDestroyed(m_number);
}

void Window::changed(WindowChange change)
{
    Backend::current().windowDidChange(*this, change);
}

void Window::setFrame(Rect frame, bool)
{
    if (frame == m_frame)
        return;
    m_frame = frame;
    changed(WindowChange::Frame);
}

void Window::setIgnoresMouseEvents(bool ignores)
{
    if (ignores == m_ignoresMouseEvents)
        return;
    m_ignoresMouseEvents = ignores;
    changed(WindowChange::IgnoresMouseEvents);
}

void Window::setLevel(WindowLevel level)
{
    if (level == m_level)
        return;
    m_level = level;
    changed(WindowChange::Level);
    // The place in the list depends on the level, so a visible window is put in again, at the
    // front of its new level. Passing false leaves the key window as it is.
    if (m_visible)
        orderFront(false);
}

void Window::setBackgroundColor(ColorRef color)
{
    if (color == m_backgroundColor)
        return;
    m_backgroundColor = std::move(color);
    changed(WindowChange::BackgroundColor);
}

void Window::setAlphaValue(double alpha)
{
    // clamp would let NaN through, and as NaN never equals itself, the test for an unchanged value
    // would not stop it either.
    if (std::isnan(alpha))
        return;
    // Otherwise the next step of a running animation would overwrite the value set here.
    cancelAlphaAnimation();
    applyAlphaValue(std::clamp(alpha, 0.0, 1.0));
}

// Also called by each animation step, so it must not cancel the animation itself.
void Window::applyAlphaValue(double alpha)
{
    if (alpha == m_alphaValue)
        return;
    m_alphaValue = alpha;
    changed(WindowChange::Opacity);
}

void Window::cancelAlphaAnimation()
{
    if (auto animation = m_alphaAnimation.lock())
        animation->cancel();
    m_alphaAnimation.reset();
}

bool Window::isKeyWindow() const
{
    return m_visible && windowList().keyWindow == m_number;
}

void Window::makeKeyAndOrderFront()
{
    orderFront(true);
}

void Window::orderFrontRegardless()
{
    orderFront(false);
}

void Window::orderFront(bool makeKey)
{
    auto& list = windowList();
    // Taken out first so that the window is not listed twice and the search below cannot stop at
    // its own entry.
    removeFromList(m_number);
    // In front of every window of the same or a lower level, behind those of higher levels.
    auto place = std::find_if(list.frontToBack.begin(), list.frontToBack.end(), [&](const OnScreenEntry& e) {
        auto other = e.window.lock();
        return other && other->m_level <= m_level;
    });
    // With A at the maximum level in front of B at the normal one, a normal C goes in before B: A,
    // C, B. When no entry qualifies, the place is the end of the list.
    list.frontToBack.insert(place, { m_number, std::static_pointer_cast<Window>(shared_from_this()) });
    m_visible = true;
    // A window that cannot become key still moves to the front, and the previous key window keeps
    // its role.
    if (makeKey && canBecomeKeyWindow())
        list.keyWindow = m_number;
    changed(WindowChange::Ordering);
}

void Window::orderOut()
{
    if (!m_visible)
        return;
    auto& list = windowList();
    removeFromList(m_number);
    if (list.keyWindow == m_number)
        list.keyWindow = 0;
    m_visible = false;
    changed(WindowChange::Ordering);
}

std::vector<std::shared_ptr<Window>> Window::orderedWindows()
{
    // The copy holds strong references, so its windows stay alive and the caller can reorder them
    // while walking it.
    std::vector<std::shared_ptr<Window>> windows;
    for (auto& entry : windowList().frontToBack) {
        if (auto window = entry.window.lock())
            windows.push_back(std::move(window));
    }
    return windows;
}

std::shared_ptr<WindowAnimator> Window::animator()
{
    // Made on first use and then kept. The animator refers back weakly, so the two do not keep
    // each other alive.
    if (!m_animator)
        m_animator = std::make_shared<WindowAnimator>(std::static_pointer_cast<Window>(shared_from_this()));
    return m_animator;
}

void WindowAnimator::setAlphaValue(double alpha)
{
    auto window = m_window.lock();
    if (!window || std::isnan(alpha))
        return;
    // Two animations at once would both write the opacity. The new one starts from the value
    // reached so far, so there is no jump.
    window->cancelAlphaAnimation();
    // Captured weakly so that a running animation does not keep a released window alive.
    std::weak_ptr<Window> weakWindow = window;
    // 255 steps per unit: the desktop shows an 8-bit opacity.
    window->m_alphaAnimation = AnimationContext::animate(window->m_alphaValue, std::clamp(alpha, 0.0, 1.0), 255, [weakWindow](double value) {
        auto target = weakWindow.lock();
        if (!target)
            return false;
        target->applyAlphaValue(value);
        return true;
    });
}

}
