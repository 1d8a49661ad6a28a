/*
 * Loads a window on first request and keeps the links between it and its controller in step.
 * window() runs loadWindow(), which passes this controller to the interface file loader; the
 * outlet "window" then arrives at setInterfaceReference(), which hands it to setWindow().
 */
#include <platform/ui/Window.h>
#include <platform/ui/InterfaceFile.h>
#include <platform/ui/WindowController.h>

namespace ns {

std::shared_ptr<Window> WindowController::window()
{
    if (!m_window && !m_loading) {
        // Stops a second load when window() is called again during loading; such a call returns
        // what is set so far, possibly null.
        m_loading = true;
        loadWindow();
        m_loading = false;
        if (m_window)
            windowDidLoad();
    }
    return m_window;
}

void WindowController::setWindow(std::shared_ptr<Window> window)
{
    // Detaches the old window only if it still points here, so one that has since been given
    // another controller keeps it.
    if (m_window && m_window->windowController().get() == this)
        m_window->setWindowController(nullptr);
    m_window = std::move(window);
    if (m_window) {
        auto self = std::static_pointer_cast<WindowController>(shared_from_this());
        m_window->setWindowController(self);
        m_window->setNextResponder(self);
    }
}

void WindowController::loadWindow()
{
    InterfaceFile::load(m_windowNibName, shared_from_this());
}

void WindowController::showWindow()
{
    if (auto w = window())
        w->makeKeyAndOrderFront();
}

void WindowController::close()
{
    // Reads the field, not window(), so that closing does not load a window first.
    if (m_window)
        m_window->close();
}

bool WindowController::setInterfaceReference(const std::string& name, const std::shared_ptr<Object>& object)
{
    if (name == "window") {
        auto window = std::dynamic_pointer_cast<Window>(object);
        if (window)
            setWindow(window);
        return window != nullptr;
    }
    return Responder::setInterfaceReference(name, object);
}

}
