/*
 * Looks up or installs the process's backend and lets the headless one stand in for a desktop's
 * menus, colour panel and activation. The backend itself is held by SystemBackend, and lookups
 * here cast what it holds. A colour panel is a stored request: picks report through it until a
 * close, a cancel or a newer request ends it.
 */
#include <platform/foundation/NotificationCenter.h>
#include <platform/foundation/Notifications.h>
#include <platform/ui/Application.h>
#include <platform/ui/Backend.h>
#include <platform/ui/Window.h>

namespace ns {

Backend::~Backend() = default;

void Backend::displayWindow(Window& window)
{
    window.displayIfNeeded();
}

Backend& Backend::current()
{
    // NOTE: the foundation may have asked first and made its headless backend, which knows no
    // interface; the interface's headless one, with the same one screen, takes its place.
    if (auto* backend = dynamic_cast<Backend*>(&SystemBackend::current()))
        return *backend;
    SystemBackend::install(std::make_unique<HeadlessBackend>());
    return dynamic_cast<Backend&>(SystemBackend::current());
}

void Backend::install(std::unique_ptr<Backend> backend)
{
    SystemBackend::install(std::move(backend));
}

HeadlessBackend* HeadlessBackend::active()
{
    return dynamic_cast<HeadlessBackend*>(&Backend::current());
}

}

namespace ns {

std::shared_ptr<MenuItem> Backend::trackMenu(Menu&, Point, MenuDirection)
{
    return nullptr;
}

std::shared_ptr<MenuItem> HeadlessBackend::trackMenu(Menu& menu, Point screenLocation, MenuDirection direction)
{
    // Stored before the handler runs, so the handler can already read this menu's direction.
    m_lastMenuDirection = direction;
    return m_menuHandler ? m_menuHandler(menu, screenLocation) : nullptr;
}

Rect HeadlessBackend::statusItemFrame(const StatusItem& item) const
{
    return m_statusItemFrame ? *m_statusItemFrame : Backend::statusItemFrame(item);
}

}

namespace ns {

void Backend::showColorPanel(ColorPanelRequest request)
{
    if (request.didClose)
        request.didClose();
}

void HeadlessBackend::showColorPanel(ColorPanelRequest request)
{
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
    // Opened on red with blue picked, this sends red before didClose; with no pick or no starting
    // colour, only didClose runs.
    if (m_colorPanel && m_colorPicked && m_colorPanel->color && m_colorPanel->colorDidChange)
        m_colorPanel->colorDidChange(m_colorPanel->color);
    closeColorPanel();
}

void HeadlessBackend::closeColorPanel()
{
    if (!m_colorPanel)
        return;
    // The request is moved out and the panel emptied before the call, so didClose finds it closed
    // and closing again from there does not repeat the notice.
    auto closing = std::move(*m_colorPanel);
    m_colorPanel.reset();
    if (closing.didClose)
        closing.didClose();
}

void HeadlessBackend::activateApplication()
{
    // Counts every call, while setActive tells the delegate only on a change to active.
    ++m_activations;
    Application::sharedApplication()->setActive(true);
}

void HeadlessBackend::setTintUnavailableReason(std::optional<std::string> reason)
{
    if (reason == m_tintUnavailableReason)
        return;
    // Stored before the post, so observers told during it read the new reason.
    m_tintUnavailableReason = std::move(reason);
    NotificationCenter::defaultCenter().post(TintAvailabilityDidChangeNotification);
}

}
