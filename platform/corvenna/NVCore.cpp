/*
 * Runs the life of the welcome window: a launch or a direct request opens it, the controller's
 * callbacks report its closing and check box changes, and these go out as notices. Showing,
 * closing and the main window query share one open flag, which is settled before the matching
 * notice is posted. The launch call belongs before showWindow, since the check box takes its
 * presence and state from what that call stores.
 */
#include <platform/foundation/Log.h>
#include <platform/foundation/NotificationCenter.h>
#include <platform/foundation/Screen.h>
#include <platform/foundation/UserDefaults.h>
#include <platform/ui/Window.h>
#include <platform/corvenna/NVCConfig.h>
#include <platform/corvenna/NVCWelcomeNotifications.h>
#include <platform/corvenna/NVCWelcomeWindowController.h>
#include <platform/corvenna/NVCore.h>
#include <platform/ui/Workspace.h>

#include <cmath>
#include <cstdio>

using namespace ns;

std::shared_ptr<NVCore> NVCore::sharedInstance()
{
    static const auto core = std::make_shared<NVCore>();
    return core;
}

void NVCore::applicationDidLaunchWithConfig(const std::shared_ptr<NVCConfig>& config)
{
    m_config = config ? config : std::make_shared<NVCConfig>();
    // Copied because later toggles by the user change this value, while the configuration keeps
    // what it was given at launch.
    m_runsAtLogin = m_config->appRunsAtLogin();
    if (!UserDefaults::standardUserDefaults().checkedBoolForKey(WelcomeWindowShownKey))
        showWindow();
}

bool NVCore::canShowMainWindow() const
{
    return !m_welcomeOpen;
}

void NVCore::showWindow()
{
    if (m_welcomeOpen) {
        showAnyVisibleWindows();
        return;
    }
    bool first = !m_welcome;
    if (first) {
        m_welcome = std::make_shared<NVCWelcomeWindowController>();
        // The core owns the controller and the controller owns these callbacks, so a strong
        // capture would form a cycle that is never released.
        std::weak_ptr<NVCore> weakSelf = std::static_pointer_cast<NVCore>(shared_from_this());
        m_welcome->didClose = [weakSelf] {
            if (auto self = weakSelf.lock())
                self->welcomeWindowDidClose();
        };
        m_welcome->didToggleRunAtLogin = [weakSelf](bool enabled) {
            if (auto self = weakSelf.lock())
                self->didToggleRunAtLogin(enabled);
        };
    }
    // Without a window the open flag stays false, so the main window is not held back by one that
    // never appeared.
    auto window = m_welcome->window();
    if (!window)
        return;
    bool shows = m_config && m_config->showsRunAtLoginButton();
    m_welcome->configureRunAtLogin(shows, m_runsAtLogin);
    // Centred once only, so a reopened window is not moved back. Rounding gives a whole offset: a
    // 400 wide window on a 1441 wide screen starts 521 from its left edge, not 520.5.
    if (first) {
        if (auto main = Screen::mainScreen()) {
            Rect screen = main->frame();
            Rect frame = window->frame();
            window->setFrame(makeRect(screen.minX() + std::round((screen.width() - frame.width()) / 2),
                                 screen.minY() + std::round((screen.height() - frame.height()) / 2), frame.width(), frame.height()),
                true);
        }
    }
    // Set before the window is ordered front and the notice goes out, so that observers asking
    // canShowMainWindow already get NO.
    m_welcomeOpen = true;
    window->makeKeyAndOrderFront();
    NotificationCenter::defaultCenter().post(NVCWelcomeNotifications.didOpen, shared_from_this());
}

void NVCore::showAnyVisibleWindows()
{
    if (m_welcomeOpen && m_welcome && m_welcome->window())
        m_welcome->window()->makeKeyAndOrderFront();
}

void NVCore::welcomeWindowDidClose()
{
    // NOTE: the key and canShowMainWindow are settled before the notice: its observers finish the
    // launch and may ask again.
    m_welcomeOpen = false;
    auto& defaults = UserDefaults::standardUserDefaults();
    if (!defaults.checkedBoolForKey(WelcomeWindowShownKey))
        defaults.setBool(WelcomeWindowShownKey, true);
    NotificationCenter::defaultCenter().post(NVCWelcomeNotifications.didClose, shared_from_this());
}

void NVCore::didToggleRunAtLogin(bool enabled)
{
    m_runsAtLogin = enabled;
    NotificationCenter::defaultCenter().post(NVCWelcomeNotifications.didToggleRunAtLogin, shared_from_this(), { { "enabled", Value(enabled) } });
}

std::string NVCore::storePageAddress(const std::string& storeIdentifier)
{
    std::string address = StorePageAddress;
    // Unsigned matters here: a byte above 127 held in a signed char would be printed
    // sign-extended, as more than two digits. "a b" becomes "a%20b", and a two-byte UTF-8 letter
    // becomes two escapes.
    for (unsigned char c : storeIdentifier) {
        bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' || c == '_' || c == '~';
        if (unreserved) {
            address += static_cast<char>(c);
        } else {
            // Room for the percent sign, two hex digits and the terminating zero.
            char escaped[4];
            std::snprintf(escaped, sizeof escaped, "%%%02X", c);
            address += escaped;
        }
    }
    return address;
}

void NVCore::rateApp()
{
    std::string identifier = m_config ? m_config->appStoreID() : std::string();
    if (identifier.empty()) {
        log("Cannot open the store page: no store identifier was configured");
        return;
    }
    Workspace::sharedWorkspace()->openURL(storePageAddress(identifier));
}
