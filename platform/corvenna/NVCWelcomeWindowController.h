#pragma once

#include <platform/ui/Window.h>
#include <platform/ui/WindowController.h>

#include <functional>
#include <memory>

namespace ns {
class Button;
}

// The welcome window, from NVCWelcomeWindowController.nib: a short text, the run-at-login check
// box and "Continue". It reports to whoever shows it; the framework's notices are NVCore's.
class NVCWelcomeWindowController final : public ns::WindowController, public ns::WindowDelegate {
    NS_OBJECT(NVCWelcomeWindowController, ns::WindowController)
public:
    NVCWelcomeWindowController();

    // "Continue" or the window's close button: the window has been ordered out.
    std::function<void()> didClose;
    // The user ticked or cleared the check box.
    std::function<void(bool enabled)> didToggleRunAtLogin;

    std::shared_ptr<ns::Button> continueButton() const { return m_continueButton; }
    std::shared_ptr<ns::Button> runAtLoginButton() const { return m_runAtLoginButton; }

    // The check box's presence and state, as the launch configuration gives them; sends no action.
    void configureRunAtLogin(bool shown, bool enabled);

    void windowDidLoad() override;
    bool windowShouldClose(ns::Window&) override;
    bool setInterfaceReference(const std::string& name, const std::shared_ptr<ns::Object>& object) override;

private:
    void dismiss();

    std::shared_ptr<ns::Button> m_continueButton;
    std::shared_ptr<ns::Button> m_runAtLoginButton;
};
