/*
 * Holds the process-wide backend and implements the headless one. Callers reach the backend
 * through current, which creates a headless one on first use unless it is replaced through
 * install. The headless backend waits on the clock, keeps a plain list of screens, and lets test
 * code play the user through a menu handler and colour panel calls. Its colour panel is one stored
 * request, and picking, cancelling and closing act on that request through its callbacks.
 */
#include <platform/Backend.h>
#include <platform/Clock.h>
#include <platform/Immortal.h>
#include <platform/NotificationCenter.h>
#include <platform/Notifications.h>
#include <platform/Window.h>
#include <platform/ui/Application.h>

#include <algorithm>

namespace ns {

namespace {

// NOTE: never destroyed, so that objects released during exit (windows held by other statics)
// can still tell the backend.
std::unique_ptr<Backend>& currentBackend()
{
    static Immortal<std::unique_ptr<Backend>> backend(std::make_unique<HeadlessBackend>());
    return backend.value;
}

}

Backend::~Backend() = default;

void Backend::displayWindow(Window& window)
{
    window.displayIfNeeded();
}

Backend& Backend::current()
{
    return *currentBackend();
}

void Backend::install(std::unique_ptr<Backend> backend)
{
    // Null is ignored, so there is a backend at all times. Replacing destroys the former one, and
    // references obtained from current before that become invalid.
    if (backend)
        currentBackend() = std::move(backend);
}

HeadlessBackend::HeadlessBackend()
{
    // One ordinary screen until a test says otherwise.
    m_screens.push_back({ makeRect(0, 0, 1920, 1080), 1, { 0x9C7C, 0x0610, { { "en_US", "Headless Display" } } } });
}

HeadlessBackend* HeadlessBackend::active()
{
    // The cast gives null when the installed backend is of another type.
    return dynamic_cast<HeadlessBackend*>(&Backend::current());
}

void HeadlessBackend::waitForEvents(std::optional<Date> deadline)
{
    Clock::current().waitUntil(deadline);
}

void HeadlessBackend::attachScreen(ScreenRecord screen)
{
    m_screens.push_back(std::move(screen));
    NotificationCenter::defaultCenter().post(ApplicationDidChangeScreenParametersNotification);
}

bool HeadlessBackend::detachScreen(std::uint32_t displayNumber)
{
    // Removes every screen with that number; a screen without a number does not match. The list
    // changes before the notice is posted, so observers read the new one.
    auto removed = std::erase_if(m_screens, [&](const ScreenRecord& s) { return s.displayNumber == displayNumber; });
    if (!removed)
        return false;
    NotificationCenter::defaultCenter().post(ApplicationDidChangeScreenParametersNotification);
    return true;
}

}

namespace ns {

std::shared_ptr<MenuItem> Backend::trackMenu(Menu&, Point)
{
    return nullptr;
}

std::shared_ptr<MenuItem> HeadlessBackend::trackMenu(Menu& menu, Point screenLocation)
{
    return m_menuHandler ? m_menuHandler(menu, screenLocation) : nullptr;
}

}

namespace ns {

void Backend::showColorPanel(ColorPanelRequest request)
{
    // The default shows no panel and reports it closed at once, so a caller waiting for didClose
    // is not left hanging.
    if (request.didClose)
        request.didClose();
}

void HeadlessBackend::showColorPanel(ColorPanelRequest request)
{
    // An earlier request is closed first, and its didClose runs before the new request is stored.
    closeColorPanel();
    m_colorPanel = std::move(request);
    m_colorPicked = false;
}

void HeadlessBackend::pickColor(const ColorRef& color)
{
    if (m_colorPanel && m_colorPanel->colorDidChange) {
        m_colorPicked = true;
        m_colorPanel->colorDidChange(color);
    }
}

void HeadlessBackend::cancelColorPanel()
{
    // Sends the initial colour back, but only if a pick was reported and the request had a colour
    // to return to.
    if (m_colorPanel && m_colorPicked && m_colorPanel->color && m_colorPanel->colorDidChange)
        m_colorPanel->colorDidChange(m_colorPanel->color);
    closeColorPanel();
}

void HeadlessBackend::closeColorPanel()
{
    if (!m_colorPanel)
        return;
    // Moved out and reset before the callback, so didClose may show a new panel without this call
    // wiping it out.
    auto closing = std::move(*m_colorPanel);
    m_colorPanel.reset();
    if (closing.didClose)
        closing.didClose();
}

void HeadlessBackend::activateApplication()
{
    ++m_activations;
    Application::sharedApplication()->setActive(true);
}

}
