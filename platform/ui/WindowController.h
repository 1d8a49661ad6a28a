#pragma once

#include <platform/ui/Responder.h>

#include <memory>
#include <string>

namespace ns {

class Window;

// Manages a window that comes from an interface file: the file (NAME.nib of the main bundle, with
// the controller as owner) is loaded the first time the window is read and connects the window
// through the outlet "window". The controller follows the window in its responder chain.
class WindowController : public Responder {
    NS_OBJECT(WindowController, Responder)
public:
    explicit WindowController(std::string windowNibName) : m_windowNibName(std::move(windowNibName)) { }

    const std::string& windowNibName() const { return m_windowNibName; }
    // Only before the window is loaded.
    void setWindowNibName(std::string name) { m_windowNibName = std::move(name); }
    std::shared_ptr<Window> window();
    void setWindow(std::shared_ptr<Window>);
    bool isWindowLoaded() const { return m_window != nullptr; }
    virtual void loadWindow();
    virtual void windowDidLoad() { }

    // Brings the window to the front and makes it key.
    void showWindow();
    void close();

    bool setInterfaceReference(const std::string& name, const std::shared_ptr<Object>& object) override;

private:
    std::string m_windowNibName;
    std::shared_ptr<Window> m_window;
    bool m_loading = false;
};

}
