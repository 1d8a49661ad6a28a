#pragma once

#include <app/MTStatusItemDelegate.h>

#include <platform/foundation/NotificationCenter.h>
#include <platform/ui/Application.h>
#include <platform/ui/Responder.h>

#include <memory>

class XSMainWindowController;
class XSStatusItem;

namespace ns {
class Menu;
class MenuItem;
}

// The spine of the running program, made by the main interface file: it wires everything together
// at launch in a fixed order, pushes the stored settings into the tint engine, lets the services
// framework decide whether the main window may show yet, keeps the status menu's titles current,
// carries out the menu's actions, switches the taskbar presence, and shows the main window when the
// program is activated or reopened. It is also the status item's delegate.
class AppDelegate final : public ns::Responder, public ns::ApplicationDelegate, public MTStatusItemDelegate {
    NS_MAKEABLE_OBJECT(AppDelegate, ns::Responder)
public:
    AppDelegate();

    static constexpr const char* DisableTitle = "Disable Dusk Warden";
    static constexpr const char* EnableTitle = "Enable Dusk Warden";
    static constexpr const char* ScheduleTitleFormat = "Tint will %@ at %@";
    static constexpr const char* EnableNowTitle = "Enable Now";
    static constexpr const char* DisableNowTitle = "Disable Now";

    void applicationWillFinishLaunching() override;
    void applicationDidFinishLaunching() override;
    void finishLaunchForceShowWindow(bool force);
    void applicationDidBecomeActive() override;
    bool applicationShouldHandleReopen(bool hasVisibleWindows) override;

    void updateEnabledMenuItem();
    void updateScheduleMenuItem();
    // The first line of the status menu, disabled, says why the desktop cannot show the tint
    // while it cannot (the backend's reason); it goes when the tint can show again.
    void updateTintUnavailableMenuItem();
    void toggleEnabledNow(const std::shared_ptr<ns::Object>& sender);

    void menuIconWasClicked() override;
    std::optional<bool> menuShouldShow() override;

    void toggleEnabled(const std::shared_ptr<ns::Object>& sender);
    void openAbout(const std::shared_ptr<ns::Object>& sender);
    void openSettings(const std::shared_ptr<ns::Object>& sender);
    void openCustomerSupport(const std::shared_ptr<ns::Object>& sender);
    void rateApp(const std::shared_ptr<ns::Object>& sender);
    void openWelcomeWindow(const std::shared_ptr<ns::Object>& sender);
    void quitApp(const std::shared_ptr<ns::Object>& sender);

    void showHideDockIcon();
    void observeValueForKeyPath(const std::string& key, ns::Object& object, const ns::KeyValueChange& change, const void* context) override;

    void addNVCNotificationObservers();
    void welcomeWindowDidOpen(const ns::Notification&);
    void welcomeWindowDidClose(const ns::Notification&);
    void didToggleRunAtLogin(const ns::Notification&);

    std::shared_ptr<ns::MenuItem> toggleEnabledMenuItem() const { return m_toggleEnabledMenuItem.lock(); }
    const std::shared_ptr<ns::MenuItem>& scheduleMenuItem() const { return m_scheduleMenuItem; }
    const std::shared_ptr<ns::MenuItem>& toggleEnableNowMenuItem() const { return m_toggleEnableNowMenuItem; }
    const std::shared_ptr<ns::MenuItem>& tintUnavailableMenuItem() const { return m_tintUnavailableMenuItem; }
    std::shared_ptr<ns::Menu> statusItemMenu() const { return m_statusItemMenu.lock(); }
    const std::shared_ptr<XSMainWindowController>& mainWindowController() const { return m_mainWindowController; }
    const std::shared_ptr<XSStatusItem>& statusItem() const { return m_statusItem; }
    bool hasLaunched() const { return m_hasLaunched; }

    bool setInterfaceReference(const std::string& name, const std::shared_ptr<ns::Object>& object) override;

private:
    void openModule(long row);

    std::weak_ptr<ns::MenuItem> m_toggleEnabledMenuItem;
    std::shared_ptr<ns::MenuItem> m_scheduleMenuItem;
    std::shared_ptr<ns::MenuItem> m_toggleEnableNowMenuItem;
    std::shared_ptr<ns::MenuItem> m_tintUnavailableMenuItem;
    std::weak_ptr<ns::Menu> m_statusItemMenu;
    std::shared_ptr<XSMainWindowController> m_mainWindowController;
    std::shared_ptr<XSStatusItem> m_statusItem;
    bool m_hasLaunched = false;
};
