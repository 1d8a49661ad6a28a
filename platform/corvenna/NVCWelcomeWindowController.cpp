#include <platform/corvenna/NVCCheckBoxCell.h>
#include <platform/corvenna/NVCWelcomeWindowController.h>
#include <platform/ui/Button.h>
#include <platform/ui/TextField.h>

using namespace ns;

NVCWelcomeWindowController::NVCWelcomeWindowController()
    : WindowController("NVCWelcomeWindowController")
{
    // NOTE: a class registers itself only when its code is linked in; the interface file names
    // these, and nothing else in a program may pull them in.
    for (auto* info : { &Window::staticClassInfo(), &TextField::staticClassInfo(), &Button::staticClassInfo(), &NVCCheckBoxCell::staticClassInfo() })
        ClassInfo::registerClass(*info);
    registerAction("continue:", [this](const std::shared_ptr<Object>&) { dismiss(); });
    registerAction("toggleRunAtLogin:", [this](const std::shared_ptr<Object>&) {
        if (didToggleRunAtLogin && m_runAtLoginButton)
            didToggleRunAtLogin(m_runAtLoginButton->state() == ControlStateValueOn);
    });
}

void NVCWelcomeWindowController::windowDidLoad()
{
    window()->setDelegate(std::static_pointer_cast<NVCWelcomeWindowController>(shared_from_this()));
}

void NVCWelcomeWindowController::configureRunAtLogin(bool shown, bool enabled)
{
    if (!window() || !m_runAtLoginButton)
        return;
    m_runAtLoginButton->setHidden(!shown);
    m_runAtLoginButton->setState(enabled ? ControlStateValueOn : ControlStateValueOff);
}

bool NVCWelcomeWindowController::windowShouldClose(Window&)
{
    // NOTE: the window is closed here, not by the caller, so that didClose runs with the window
    // already off screen: its listeners show the main window in its place.
    dismiss();
    return false;
}

void NVCWelcomeWindowController::dismiss()
{
    auto w = window();
    if (!w || !w->isVisible())
        return;
    w->close();
    if (didClose)
        didClose();
}

bool NVCWelcomeWindowController::setInterfaceReference(const std::string& name, const std::shared_ptr<Object>& object)
{
    if (name == "continueButton" || name == "runAtLoginButton") {
        auto button = std::dynamic_pointer_cast<Button>(object);
        if (!button)
            return false;
        (name == "continueButton" ? m_continueButton : m_runAtLoginButton) = button;
        return true;
    }
    return WindowController::setInterfaceReference(name, object);
}
