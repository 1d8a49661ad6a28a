/*
 * Registers the menu's actions, wires up observers and then builds the interface in two launch
 * callbacks. After launch the code is reactive: a changed setting or engine value comes in through
 * observeValueForKeyPath, and the refresh it picks reads the current state again instead of using
 * the delivered value. The launch ends in finishLaunchForceShowWindow, reached directly when the
 * main window may show and otherwise through the welcome window's close notification. The menu
 * items come from setInterfaceReference, so the refresh methods allow for them being absent.
 */
#include <app/AppDelegate.h>
#include <app/Launch.h>
#include <app/XSMainWindowController.h>
#include <app/XSStatusItem.h>

#include <core/NVDuskWarden.h>
#include <core/XSUserDefaults.h>

#include <kit/NVLinkTable.h>

#include <platform/foundation/DateFormatter.h>
#include <platform/foundation/Log.h>
#include <platform/foundation/RunLoop.h>
#include <platform/ui/Backend.h>
#include <platform/foundation/Notifications.h>
#include <platform/corvenna/NVCConfig.h>
#include <platform/corvenna/NVCWelcomeNotifications.h>
#include <platform/corvenna/NVCore.h>
#include <platform/ui/Menu.h>
#include <platform/ui/MenuItem.h>
#include <platform/ui/Workspace.h>

namespace {

// Each context holds its own address, which makes the three distinct without any numbering;
// observeValueForKeyPath compares them by identity alone.
const void* const DockIconContext = &DockIconContext;
const void* const EnabledContext = &EnabledContext;
const void* const ScheduleContext = &ScheduleContext;

constexpr std::int64_t kDockActivationDelay = 100'000'000;
constexpr long kPreferencesRow = 1;
constexpr long kAboutRow = 2;
constexpr const char* kRunAtLoginKey = "enabled";

// The schedule line's times: no date, the short time style of the user's locale.
const ns::DateFormatter& scheduleFormatter()
{
    // Built at the first call and then reused, so a title refresh does not make a new formatter.
    static const ns::DateFormatter formatter;
    return formatter;
}

void activate()
{
    ns::Application::sharedApplication()->activateIgnoringOtherApps(true);
}

}

// The unavailable line is made here, not taken from the interface file, so the update methods can
// use it without a null check.
AppDelegate::AppDelegate()
    : m_tintUnavailableMenuItem(std::make_shared<ns::MenuItem>())
{
    const std::pair<const char*, void (AppDelegate::*)(const std::shared_ptr<ns::Object>&)> actions[] = {
        { "toggleEnabled:", &AppDelegate::toggleEnabled },
        { "toggleEnabledNow:", &AppDelegate::toggleEnabledNow },
        { "openAbout:", &AppDelegate::openAbout },
        { "openSettings:", &AppDelegate::openSettings },
        { "openCustomerSupport:", &AppDelegate::openCustomerSupport },
        { "rateApp:", &AppDelegate::rateApp },
        { "openWelcomeWindow:", &AppDelegate::openWelcomeWindow },
        { "quitApp:", &AppDelegate::quitApp },
    };
    // No shared pointer can be had from shared_from_this during construction, so the handlers hold
    // a plain this and do not keep the delegate alive.
    for (auto [name, action] : actions)
        registerAction(name, [this, action](const std::shared_ptr<ns::Object>& sender) { (this->*action)(sender); });
}

// A reference is taken only when both name and type fit; a known name with a null or wrongly typed
// object goes to the base class. The schedule item is held strongly because it is taken out of the
// menu at times and must survive until it is put back.
bool AppDelegate::setInterfaceReference(const std::string& name, const std::shared_ptr<ns::Object>& object)
{
    auto item = std::dynamic_pointer_cast<ns::MenuItem>(object);
    if (name == "toggleEnabledMenuItem" && item)
        m_toggleEnabledMenuItem = item;
    else if (name == "scheduleMenuItem" && item)
        m_scheduleMenuItem = item;
    else if (name == "toggleEnableNowMenuItem" && item)
        m_toggleEnableNowMenuItem = item;
    else if (auto menu = std::dynamic_pointer_cast<ns::Menu>(object); name == "statusItemMenu" && menu)
        m_statusItemMenu = menu;
    else
        return Responder::setInterfaceReference(name, object);
    return true;
}

// Needs a shared pointer to own the delegate already, since shared_from_this is used here.
void AppDelegate::applicationWillFinishLaunching()
{
    addNVCNotificationObservers();
    auto self = shared_from_this();
    auto settings = XSUserDefaults::standardUserDefaults();
    auto engine = NVDuskWarden::sharedInstance();
    // The scheduleEnabled setting uses EnabledContext, not ScheduleContext; the schedule line is
    // still refreshed, because updateEnabledMenuItem ends by calling updateScheduleMenuItem.
    const std::tuple<ns::Object*, const char*, const void*> observations[] = {
        { settings.get(), "showIconInDock", DockIconContext },
        { settings.get(), "isEnabled", EnabledContext },
        { engine.get(), "startTime", ScheduleContext },
        { engine.get(), "endTime", ScheduleContext },
        { engine.get(), "active", ScheduleContext },
        { settings.get(), "scheduleEnabled", EnabledContext },
    };
    // Only new values are asked for, not the initial one, so applicationDidFinishLaunching has to
    // do the first refresh itself.
    for (auto [object, key, context] : observations)
        object->addObserver(self, key, ns::KeyValueObservingOptionNew, context);
    // The notification blocks hold the delegate weakly, so registering them does not extend its
    // life, and a late notification finds nothing to call.
    std::weak_ptr<AppDelegate> weak = std::static_pointer_cast<AppDelegate>(self);
    ns::NotificationCenter::defaultCenter().addObserver(NVDuskWarden::ScheduleDidFireNotification, nullptr, [weak](const ns::Notification&) {
        if (auto delegate = weak.lock())
            delegate->updateScheduleMenuItem();
    });
    ns::NotificationCenter::defaultCenter().addObserver(ns::TintAvailabilityDidChangeNotification, nullptr, [weak](const ns::Notification&) {
        if (auto delegate = weak.lock())
            delegate->updateTintUnavailableMenuItem();
    });
}

void AppDelegate::applicationDidFinishLaunching()
{
    auto settings = XSUserDefaults::standardUserDefaults();
    showHideDockIcon();
    updateEnabledMenuItem();
    updateTintUnavailableMenuItem();

    m_statusItem = XSStatusItem::make();
    // Creation can fail, for example when the status bar has no thickness; the launch then goes on
    // without an item.
    if (m_statusItem) {
        m_statusItem->setDelegate(std::static_pointer_cast<AppDelegate>(shared_from_this()));
        m_statusItem->setContextMenu(statusItemMenu());
    }
    // Made before the framework hears of the launch, because finishLaunchForceShowWindow needs the
    // controller in place when the welcome window closes.
    m_mainWindowController = NVWindowController::controller<XSMainWindowController>();

    auto config = std::make_shared<NVCConfig>();
    config->setAppStoreID(std::string(NVLinkTable::links().appStoreID));
    config->setShowsRunAtLoginButton(true);
    // The stored choice goes to the framework here; a later change comes back through
    // didToggleRunAtLogin.
    config->setAppRunsAtLogin(settings->startAtLogin());
    NVCore::sharedInstance()->applicationDidLaunchWithConfig(config);

    // NOTE: the flag goes in silently: the status item, made above while the engine's flag was
    // still off, shows the pushed flag from the first display pass on, which comes after this callback.
    pushStoredSettingsIntoEngine();

    // Otherwise the launch ends when the welcome window closes.
    if (NVCore::sharedInstance()->canShowMainWindow())
        finishLaunchForceShowWindow(false);
    // The refresh near the top ran before the engine had the stored times, so the schedule line is
    // written again now.
    updateScheduleMenuItem();
}

// With force false, hideWindowOnStartup can keep the window away; with force true it is ignored.
// The engine is started here because the earlier push set its flag without starting it.
void AppDelegate::finishLaunchForceShowWindow(bool force)
{
    auto settings = XSUserDefaults::standardUserDefaults();
    if (settings->isEnabled())
        NVDuskWarden::sharedInstance()->start();
    if (force || !settings->hideWindowOnStartup())
        m_mainWindowController->actuallyShowWindow();
}

void AppDelegate::applicationDidBecomeActive()
{
    // The first activation belongs to the launch itself. Showing the window for it would defeat
    // hideWindowOnStartup, so it is only recorded.
    if (!m_hasLaunched) {
        m_hasLaunched = true;
        return;
    }
    auto core = NVCore::sharedInstance();
    if (core->canShowMainWindow())
        m_mainWindowController->actuallyShowWindow();
    else
        core->showWindow();
    core->showAnyVisibleWindows();
}

bool AppDelegate::applicationShouldHandleReopen(bool)
{
    auto core = NVCore::sharedInstance();
    if (core->canShowMainWindow())
        m_mainWindowController->actuallyShowWindow();
    else
        core->showAnyVisibleWindows();
    // False tells the platform that the reopening has been dealt with here and needs no default
    // handling.
    return false;
}

void AppDelegate::updateEnabledMenuItem()
{
    // The title names what a click will do, not the present state: while tinting is on it reads as
    // the disable command.
    if (auto item = toggleEnabledMenuItem())
        item->setTitle(XSUserDefaults::standardUserDefaults()->isEnabled() ? DisableTitle : EnableTitle);
    updateScheduleMenuItem();
}

void AppDelegate::updateScheduleMenuItem()
{
    auto settings = XSUserDefaults::standardUserDefaults();
    auto engine = NVDuskWarden::sharedInstance();
    auto menu = statusItemMenu();
    bool active = engine->isActive();
    // The line needs both settings: a schedule that is switched on still stays out of the menu
    // while tinting as a whole is off.
    bool shown = settings->scheduleEnabled() && settings->isEnabled();
    // NOTE: the now-item's value is set only while the schedule line is shown, so it is in the
    // menu exactly as long as the line is: hidden, never removed, otherwise.
    if (m_toggleEnableNowMenuItem)
        m_toggleEnableNowMenuItem->setHidden(!shown);
    if (!shown) {
        // An item's menu() tells whether it is inserted at present. Checking it here and before
        // the insertion lets this method run any number of times without a double removal or
        // insertion.
        if (m_scheduleMenuItem && m_scheduleMenuItem->menu() && menu)
            menu->removeItem(m_scheduleMenuItem);
        return;
    }
    // The unavailable line, when present, keeps index 0 and the schedule line goes to 1; otherwise
    // the schedule line is first.
    if (m_scheduleMenuItem && !m_scheduleMenuItem->menu() && menu)
        menu->insertItem(m_scheduleMenuItem, m_tintUnavailableMenuItem->menu() ? 1 : 0);
    auto times = engine->adjustedScheduledTimes();
    const char* verb = active ? "disable" : "enable";
    // The line announces the next change: while the tint is inactive it takes times[0] and the
    // word enable, while active times[1] and disable. With times of 20:00 and 07:00, an active
    // tint is announced to disable at 07:00.
    ns::Date time = active ? times[1] : times[0];
    if (m_scheduleMenuItem)
        m_scheduleMenuItem->setTitle(ns::format(ScheduleTitleFormat, { verb, scheduleFormatter().stringFromDate(time) }));
    if (m_toggleEnableNowMenuItem) {
        // The value a click will apply travels with the item, and toggleEnabledNow reads it back,
        // so the click does what the title promised even if the engine has changed since.
        m_toggleEnableNowMenuItem->setRepresentedObject(ns::Value(!active));
        m_toggleEnableNowMenuItem->setTitle(active ? DisableNowTitle : EnableNowTitle);
    }
}

void AppDelegate::updateTintUnavailableMenuItem()
{
    auto menu = statusItemMenu();
    if (!menu)
        return;
    auto reason = ns::Backend::current().tintUnavailableReason();
    if (!reason) {
        if (m_tintUnavailableMenuItem->menu())
            menu->removeItem(m_tintUnavailableMenuItem);
        return;
    }
    // The title is set even when the line is already in the menu, because the reason may have
    // changed since the last call.
    m_tintUnavailableMenuItem->setTitle(*reason);
    m_tintUnavailableMenuItem->setEnabled(false);
    // Going in at index 0 pushes a schedule line that is already there down to 1, the same order
    // updateScheduleMenuItem produces.
    if (!m_tintUnavailableMenuItem->menu())
        menu->insertItem(m_tintUnavailableMenuItem, 0);
}

void AppDelegate::toggleEnabledNow(const std::shared_ptr<ns::Object>&)
{
    auto engine = NVDuskWarden::sharedInstance();
    // Read before the engine is called, so that it tells the state the click found.
    bool wasPaused = engine->isPaused();
    // Without the menu item there is no stored value, and the request counts as a disable.
    bool enable = m_toggleEnableNowMenuItem && m_toggleEnableNowMenuItem->representedObject().boolValue();
    engine->pauseUntilNextScheduledDateShouldEnable(enable);
    // A click that finds the engine already paused also clears the pause, after the request has
    // been made.
    if (wasPaused)
        engine->setPaused(false);
    updateScheduleMenuItem();
}

// While the main window may not show, menuShouldShow refuses the menu, so the click brings the
// program forward instead. After the first activation, applicationDidBecomeActive then shows the
// framework's window.
void AppDelegate::menuIconWasClicked()
{
    if (!NVCore::sharedInstance()->canShowMainWindow())
        activate();
}

// An answer is given in every case; the status item would treat an empty one as a refusal.
std::optional<bool> AppDelegate::menuShouldShow()
{
    return NVCore::sharedInstance()->canShowMainWindow();
}

void AppDelegate::toggleEnabled(const std::shared_ptr<ns::Object>&)
{
    auto settings = XSUserDefaults::standardUserDefaults();
    // Read once up front, because the write below changes the setting and both targets must get
    // the same new value.
    bool enabled = settings->isEnabled();
    // NOTE: the write comes first: its observation retitles the item before the engine fades.
    settings->setIsEnabled(!enabled);
    NVDuskWarden::sharedInstance()->setEnabled(!enabled);
    // The refresh set off by the write ran before the engine changed; this one lets the schedule
    // line follow the engine's new state.
    updateEnabledMenuItem();
}

void AppDelegate::openModule(long row)
{
    // NOTE: reading the window loads it, so the page chosen is the page shown, also the first time.
    m_mainWindowController->window();
    m_mainWindowController->selectModuleAtRow(row);
    m_mainWindowController->actuallyShowWindow();
    // Comes last, so the chosen page is already up when the program moves to the front.
    activate();
}

void AppDelegate::openAbout(const std::shared_ptr<ns::Object>&)
{
    openModule(kAboutRow);
}

void AppDelegate::openSettings(const std::shared_ptr<ns::Object>&)
{
    openModule(kPreferencesRow);
}

void AppDelegate::openCustomerSupport(const std::shared_ptr<ns::Object>&)
{
    ns::Workspace::sharedWorkspace()->openURL(std::string(NVLinkTable::links().supportURL));
}

void AppDelegate::rateApp(const std::shared_ptr<ns::Object>&)
{
    NVCore::sharedInstance()->rateApp();
}

void AppDelegate::openWelcomeWindow(const std::shared_ptr<ns::Object>&)
{
    NVCore::sharedInstance()->showWindow();
}

void AppDelegate::quitApp(const std::shared_ptr<ns::Object>& sender)
{
    ns::Application::sharedApplication()->terminate(sender);
}

void AppDelegate::showHideDockIcon()
{
    bool show = XSUserDefaults::standardUserDefaults()->showIconInDock();
    ns::Application::sharedApplication()->setActivationPolicy(show ? ns::ActivationPolicy::Regular : ns::ActivationPolicy::Accessory);
    // Becoming an accessory program can cost it the foreground, so it is activated again a little
    // later from the main queue, once the policy change has had time to settle.
    if (!show)
        ns::mainQueue().after(kDockActivationDelay, activate);
}

// Key, object and change are ignored, since each refresh reads what it needs itself. A context
// other than the three does nothing.
void AppDelegate::observeValueForKeyPath(const std::string&, ns::Object&, const ns::KeyValueChange&, const void* context)
{
    if (context == DockIconContext)
        showHideDockIcon();
    else if (context == EnabledContext)
        updateEnabledMenuItem();
    else if (context == ScheduleContext)
        updateScheduleMenuItem();
}

void AppDelegate::addNVCNotificationObservers()
{
    std::weak_ptr<AppDelegate> weak = std::static_pointer_cast<AppDelegate>(shared_from_this());
    const std::pair<const char*, void (AppDelegate::*)(const ns::Notification&)> handlers[] = {
        { NVCWelcomeNotifications.didOpen, &AppDelegate::welcomeWindowDidOpen },
        { NVCWelcomeNotifications.didClose, &AppDelegate::welcomeWindowDidClose },
        { NVCWelcomeNotifications.didToggleRunAtLogin, &AppDelegate::didToggleRunAtLogin },
    };
    for (auto [name, handler] : handlers) {
        ns::NotificationCenter::defaultCenter().addObserver(name, nullptr, [weak, handler](const ns::Notification& notification) {
            if (auto delegate = weak.lock())
                (delegate.get()->*handler)(notification);
        });
    }
}

void AppDelegate::welcomeWindowDidOpen(const ns::Notification&)
{
    // The observers are installed before the controller is made, so a notification may find none
    // yet.
    if (auto window = m_mainWindowController ? m_mainWindowController->window() : nullptr)
        window->orderOut();
}

// Forced, so that closing the welcome window leads to the main window even when it is set to stay
// hidden at startup.
void AppDelegate::welcomeWindowDidClose(const ns::Notification&)
{
    finishLaunchForceShowWindow(true);
}

void AppDelegate::didToggleRunAtLogin(const ns::Notification& notification)
{
    auto it = notification.userInfo.find(kRunAtLoginKey);
    // A notification without the key counts as off and is stored as such.
    bool enabled = it != notification.userInfo.end() && it->second.boolValue();
    XSUserDefaults::standardUserDefaults()->setStartAtLogin(enabled);
}
