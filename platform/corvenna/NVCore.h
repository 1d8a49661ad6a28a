#pragma once

#include <platform/foundation/Object.h>

#include <memory>
#include <string>

class NVCConfig;
class NVCWelcomeWindowController;

namespace ns {
class Window;
}

// The framework's one shared object: it decides when its welcome window comes first, shows it,
// and lets the user rate the product. Everything runs on the main thread.
//
// The first launch: while the boolean settings key NVCWelcomeWindowShownKey ("NVCWelcomeWindowShown",
// in ns::UserDefaults::standardUserDefaults()) does not read YES, applicationDidLaunchWithConfig
// shows the welcome window. The key is written YES when the welcome window closes, so a test or a
// desktop run that stores it beforehand starts without the window.
//
// The welcome window (NVCWelcomeWindowController.nib, an ordinary titled window, centred on the
// main screen when first shown): a short text, a run-at-login check box (present when the
// configuration's showsRunAtLoginButton, ticked as its appRunsAtLogin says) and "Continue". It
// closes through "Continue" or its close button; showing it does not activate the application.
//
// canShowMainWindow answers NO exactly while the welcome window is open (the first launch's, or
// one opened again by showWindow), YES otherwise.
//
// Notices, on the default centre with this object as sender (names in NVCWelcomeNotifications):
// - didOpen each time the window comes on screen (not when an open one is only brought front);
// - didClose each time it closes, after the window is off screen, the key is written and
//   canShowMainWindow answers YES;
// - didToggleRunAtLogin each time the user changes the check box, user info "enabled" (a boolean
//   ns::Value, the box's new state). The box keeps that state when the window is shown again.
// willShowNextPage is never posted: the window has one page.
//
// Tests act as the user through welcomeWindowController(): continueButton()->performClick(), the
// window's performClose() (its close button), runAtLoginButton()->performClick().
class NVCore final : public ns::Object {
    NS_OBJECT(NVCore, ns::Object)
public:
    static constexpr const char* WelcomeWindowShownKey = "NVCWelcomeWindowShown";
    // rateApp opens this address followed by the store identifier, percent-encoded.
    static constexpr const char* StorePageAddress = "https://duskwarden.example/store/";

    static std::shared_ptr<NVCore> sharedInstance();

    // Keeps the configuration (none counts as a default one); shows the welcome window on the
    // first launch.
    void applicationDidLaunchWithConfig(const std::shared_ptr<NVCConfig>& config);
    bool canShowMainWindow() const;
    // Shows the welcome window, or brings it to the front when it is open already.
    void showWindow();
    // Brings the welcome window to the front when it is open; nothing otherwise.
    void showAnyVisibleWindows();
    // Opens StorePageAddress + the configured store identifier through ns::Workspace. Without an
    // identifier it logs one line and opens nothing.
    void rateApp();

    // The welcome window's controller, made when the window is first shown (none before).
    std::shared_ptr<NVCWelcomeWindowController> welcomeWindowController() const { return m_welcome; }
    bool isWelcomeWindowOpen() const { return m_welcomeOpen; }

    // The store page for an identifier.
    static std::string storePageAddress(const std::string& storeIdentifier);

    NVCore() = default;

private:
    void welcomeWindowDidClose();
    void didToggleRunAtLogin(bool enabled);

    std::shared_ptr<NVCConfig> m_config;
    std::shared_ptr<NVCWelcomeWindowController> m_welcome;
    bool m_welcomeOpen = false;
    bool m_runsAtLogin = false;
};
