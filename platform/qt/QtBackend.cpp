#include <platform/qt/ApplicationIcon.h>
#include <platform/qt/ClockWatcher.h>
#include <platform/qt/AccessibleViews.h>
#include <platform/qt/CompositorWatcher.h>
#include <platform/qt/Edid.h>
#include <platform/qt/OverlayStacking.h>
#include <platform/qt/OverlayWindow.h>
#include <platform/qt/QtAlert.h>
#include <platform/qt/QtBackend.h>
#include <platform/qt/QtColorPanel.h>
#include <platform/qt/QtFontMetrics.h>
#include <platform/qt/QtMenu.h>
#include <platform/qt/ScreenGeometry.h>
#include <platform/qt/SleepWatcher.h>
#include <platform/qt/TerminationSignals.h>
#include <platform/qt/TimeZoneWatcher.h>
#include <platform/qt/TopLevelWindow.h>
#include <platform/qt/Tray.h>
#include <platform/qt/X11Display.h>
#include <platform/qt/wayland/WaylandTint.h>

#include <platform/foundation/InstanceLock.h>
#include <platform/foundation/Log.h>
#include <platform/foundation/NotificationCenter.h>
#include <platform/foundation/Notifications.h>
#include <platform/foundation/RunLoop.h>
#include <platform/ui/Window.h>
#include <platform/foundation/UserDefaults.h>
#include <platform/ui/Application.h>
#include <platform/ui/StatusBar.h>
#include <platform/ui/Alert.h>

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QPalette>
#include <QScreen>
#include <QSocketNotifier>
#include <QThreadPool>
#include <QTimer>

#include <X11/Xlib.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ranges>
#include <utility>

namespace ns::qt {

namespace {

constexpr const char* kNoDisplay = "There is no display to show the tint on: DISPLAY is not set or the X server cannot be reached";
constexpr const char* kServerGone = "The connection to the X server is lost (the server has gone away): Dusk Warden ends here; every setting is saved";
constexpr const char* kNoCompositingManager = "No compositing manager is running, so the tint stays hidden until one starts (for example xcompmgr or picom)";
constexpr const char* kTintNeedsCompositingManager = "The tint needs a compositing manager to show";

bool hasEnvironment(const char* name)
{
    const char* value = std::getenv(name);
    return value && *value;
}

// Qt aborts the process when its platform cannot start; say why and stop instead.
bool displayIsAvailable()
{
    if (hasEnvironment("QT_QPA_PLATFORM")) {
        std::string platform = std::getenv("QT_QPA_PLATFORM");
        if (!platform.starts_with("xcb"))
            return true;
    } else if (!hasEnvironment("DISPLAY")) {
        return hasEnvironment("WAYLAND_DISPLAY");
    }
    return canOpenDisplay();
}

}

std::unique_ptr<QtBackend> QtBackend::create(int argc, char** argv, bool tintFirst)
{
    if (!displayIsAvailable()) {
        log(kNoDisplay);
        return nullptr;
    }
    PixelsThroughTheConnection transport;
    return std::unique_ptr<QtBackend>(new QtBackend(argc, argv, tintFirst));
}

QtBackend::QtBackend(int argc, char** argv, bool tintFirst)
    : m_argc(argc)
    , m_application(std::make_unique<QApplication>(m_argc, argv))
    , m_connections(std::make_unique<QObject>())
    , m_deadline(std::make_unique<QTimer>())
{
    m_deadline->setSingleShot(true);
    m_deadline->setTimerType(Qt::PreciseTimer);
    if (tintFirst)
        m_afterFirstFrame.hold();
    // Windows draw text: measured with the font the painter draws.
    installQtFontMetrics();
    // NOTE: decoding the icon's pictures takes longer than the overlays' requests: a launch
    // installs it after its first frame, or before a window that shows it, if one comes sooner.
    if (!tintFirst)
        installIcon();
    installAccessibleViews();
    // NOTE: Qt ends the process itself when the X server goes away, after one warning of its own:
    // that warning is the last moment the program can say so in its own words.
    m_previousMessageHandler = qInstallMessageHandler(&QtBackend::handleQtMessage);
    // Qt's helper threads (image conversion) wait for work forever rather than waking to end
    // after 30 s of idleness.
    QThreadPool::globalInstance()->setExpiryTimeout(-1);

    if (auto* x11 = m_application->nativeInterface<QNativeInterface::QX11Application>()) {
        m_display = x11->display();
        m_connection = x11->connection();
        if (m_display)
            m_x11Screen = defaultScreen(m_display);
    }
    if (m_display) {
        m_compositorWatcher = std::make_unique<CompositorWatcher>(m_display, m_connection, m_x11Screen, [] {
            RunLoop::main().async([] {
                if (auto* backend = active())
                    backend->compositingMayHaveChanged();
            });
        });
        m_application->installNativeEventFilter(m_compositorWatcher.get());
        m_compositing = m_compositorWatcher->isCompositing();
    }

    // Wayland: how the overlays are shown, or why they are not.
    std::vector<std::string> screenNames;
    for (auto* screen : QGuiApplication::screens())
        screenNames.push_back(screen->name().toStdString());
    m_wayland = WaylandTint::start(m_display, m_x11Screen, screenNames);
    if (m_display) {
        m_overlayStacking = std::make_unique<OverlayStacking>(m_connection, m_x11Screen, [this] {
            std::vector<std::uint32_t> shown;
            for (auto& [number, overlay] : m_overlays) {
                if (overlay->isVisible())
                    shown.push_back(static_cast<std::uint32_t>(overlay->windowId()));
            }
            return shown;
        }, [this] {
            for (auto& [number, overlay] : m_overlays)
                overlay->raise();
            flush();
        });
        m_application->installNativeEventFilter(m_overlayStacking.get());
    }

    m_tray = std::make_unique<Tray>(m_display, m_x11Screen);
    m_application->installNativeEventFilter(m_tray.get());
    m_afterFirstFrame.defer([this] { m_tray->start(); });
    QObject::connect(m_application.get(), &QGuiApplication::focusWindowChanged, m_connections.get(), [this] { focusMoved(true); });

    for (auto* screen : QGuiApplication::screens())
        watchScreen(screen);
    QObject::connect(m_application.get(), &QGuiApplication::screenAdded, m_connections.get(), [this](QScreen* screen) {
        watchScreen(screen);
        scheduleScreenNotice();
    });
    QObject::connect(m_application.get(), &QGuiApplication::screenRemoved, m_connections.get(), [this] { scheduleScreenNotice(); });
    QObject::connect(m_application.get(), &QGuiApplication::primaryScreenChanged, m_connections.get(), [this] { scheduleScreenNotice(); });
    // NOTE: before the launch, so that no step of the clock or change of the zone falls between
    // the engine's first look at the time and the watchers' start.
    watchClock();
}

void QtBackend::watchSleep()
{
    if (m_sleepWatcher)
        return;
    // The tint goes out before the bus is looked for.
    flush();
    m_sleepWatcher = std::make_unique<SleepWatcher>();
}

void QtBackend::watchClock()
{
    if (!m_clockWatcher)
        m_clockWatcher = std::make_unique<ClockWatcher>();
    if (!m_timeZoneWatcher)
        m_timeZoneWatcher = std::make_unique<TimeZoneWatcher>();
}

void QtBackend::launchDidFinish()
{
    flush();
    // NOTE: not in this turn: the X server and the compositing manager make the frame while this
    // process waits; decoded at once after the flush, the icon held the frame back as before.
    m_afterFirstFrame.defer([this] { installIcon(); });
    m_afterFirstFrame.defer([this] { watchSleep(); });
    m_afterFirstFrame.begin(&prepareFonts);
}

void QtBackend::installIcon()
{
    if (!std::exchange(m_iconInstalled, true))
        installApplicationIcon();
}

void QtBackend::showAfterFirstFrame(Window& window)
{
    if (!m_windowsAfterFirstFrame.insert(window.windowNumber()).second)
        return;
    m_afterFirstFrame.defer([this, weak = std::weak_ptr<Window>(std::static_pointer_cast<Window>(window.shared_from_this()))] {
        auto window = weak.lock();
        if (!window)
            return;
        m_windowsAfterFirstFrame.erase(window->windowNumber());
        if (!window->isVisible())
            return;
        windowDidChange(*window, WindowChange::Ordering);
        displayWindow(*window);
    });
}

void QtBackend::flush()
{
    // Wayland: the layer surfaces' requests go on our own connection.
    if (m_wayland)
        m_wayland->flush();
    // NOTE: the overlays' requests go through Xlib, whose buffer xcb_flush alone does not empty.
    if (m_display)
        XFlush(m_display);
    else if (m_connection)
        xcb_flush(m_connection);
}

const OverlayWindow* QtBackend::overlayFor(std::uint64_t windowNumber) const
{
    auto it = m_overlays.find(windowNumber);
    return it == m_overlays.end() ? nullptr : it->second.get();
}

const TopLevelWindow* QtBackend::topLevelFor(std::uint64_t windowNumber) const
{
    auto it = m_topLevels.find(windowNumber);
    return it == m_topLevels.end() ? nullptr : it->second.get();
}

QtBackend::~QtBackend()
{
    qInstallMessageHandler(m_previousMessageHandler);
    m_alerts.clear();
    m_colorPanel.reset();
    m_topLevels.clear();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    m_overlayStacking.reset();
    m_overlays.clear();
    m_wayland.reset();
    m_tray.reset();
    m_sleepWatcher.reset();
    m_clockWatcher.reset();
    m_timeZoneWatcher.reset();
    m_compositorWatcher.reset();
    m_connections.reset();
    m_deadline.reset();
}

QtBackend* QtBackend::active()
{
    return dynamic_cast<QtBackend*>(&Backend::current());
}

void QtBackend::waitForEvents(std::optional<Date> deadline)
{
    if (deadline) {
        double milliseconds = std::ceil((*deadline - Date::now()) * 1000);
        m_deadline->start(static_cast<int>(std::clamp(milliseconds, 0.0, double(INT_MAX))));
    }
    // NOTE: window changes (an opacity step of every panel, a hide) wait in the connection's buffer;
    // they must reach the server before we sleep, and they go in one write.
    flush();
    // Returns once something has been handled: input, a Qt timer, our deadline, or posted work.
    // Whatever ns work that queued runs as soon as the run loop gets control back.
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    // Outside exec() Qt leaves objects marked for deletion alone.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    m_deadline->stop();
}

QRect QtBackend::mainScreenGeometry() const
{
    auto* primary = QGuiApplication::primaryScreen();
    return primary ? primary->geometry() : QRect();
}

std::uint32_t QtBackend::displayNumberFor(const std::string& screenName) const
{
    auto [it, added] = m_displayNumbers.try_emplace(screenName, static_cast<std::uint32_t>(m_displayNumbers.size() + 1));
    return it->second;
}

std::vector<ScreenRecord> QtBackend::screens() const
{
    auto all = QGuiApplication::screens();
    auto* primary = QGuiApplication::primaryScreen();
    std::stable_partition(all.begin(), all.end(), [&](QScreen* screen) { return screen == primary; });

    QRect main = mainScreenGeometry();
    if (!m_displayInfoIsCurrent) {
        m_displayInfo.clear();
        for (auto& [name, edid] : readEdids(m_display))
            m_displayInfo[name] = parseEdid(edid);
        m_displayInfoIsCurrent = true;
    }
    std::vector<ScreenRecord> records;
    for (auto* screen : all) {
        std::string name = screen->name().toStdString();
        ScreenRecord record;
        record.frame = nsRectFromQt(screen->geometry(), main);
        record.visibleFrame = nsRectFromQt(screen->availableGeometry(), main);
        record.displayNumber = displayNumberFor(name);
        if (auto info = m_displayInfo.find(name); info != m_displayInfo.end())
            record.info = info->second;
        // Wayland: no EDID through XWayland; the compositor names the output by make and model.
        else if (auto described = m_wayland ? m_wayland->displayInfoFor(name, screen->geometry()) : std::nullopt)
            record.info = *described;
        records.push_back(std::move(record));
    }
    return records;
}

void QtBackend::watchScreen(QScreen* screen)
{
    QObject::connect(screen, &QScreen::geometryChanged, m_connections.get(), [this] { scheduleScreenNotice(); });
}

void QtBackend::scheduleScreenNotice()
{
    // Another display may stand behind an output now.
    m_displayInfoIsCurrent = false;
    // A hot-plug arrives as several Qt signals in one batch: they make one notice.
    if (m_screenNoticePending)
        return;
    m_screenNoticePending = true;
    RunLoop::main().async([] {
        if (auto* backend = active())
            backend->m_screenNoticePending = false;
        NotificationCenter::defaultCenter().post(ApplicationDidChangeScreenParametersNotification);
    });
}

void QtBackend::windowDidChange(Window& window, WindowChange change)
{
    if (change == WindowChange::FirstResponder)
        return announceFocusChange(window);
    if (m_alerts.contains(window.windowNumber()))
        return;
    if (!OverlayWindow::isOverlay(window)) {
        auto it = m_topLevels.find(window.windowNumber());
        if (it == m_topLevels.end() && window.isVisible() && !m_afterFirstFrame.hasBegun())
            return showAfterFirstFrame(window);
        // Made when the window first comes on screen; it reads everything else from the window then.
        if (it == m_topLevels.end() && window.isVisible()) {
            installIcon();
            it = m_topLevels.emplace(window.windowNumber(), std::make_unique<TopLevelWindow>(std::static_pointer_cast<Window>(window.shared_from_this()), m_display)).first;
            it->second->setHiddenFromTaskbar(m_accessory);
        }
        if (it == m_topLevels.end())
            return;
        it->second->apply(window);
        if (change == WindowChange::Ordering || change == WindowChange::Level)
            restack();
        if (change == WindowChange::Ordering || change == WindowChange::KeyStatus)
            focusMoved(false);
        return;
    }
    // Wayland: layer surfaces, or nothing where the tint cannot be shown safely.
    if (overlayMode() == WaylandOverlayMode::LayerShell)
        return m_wayland->apply(window, mainScreenGeometry());
    if (overlayMode() == WaylandOverlayMode::Hidden)
        return;
    auto& overlay = m_overlays[window.windowNumber()];
    bool wasShown = overlay && overlay->isVisible();
    // NOTE: Qt does not give a shown window its input back when the flag is cleared, so a change
    // of the setting gets a new window, made with the right flags from the start.
    bool replaced = !overlay || overlay->passesClicks() != window.ignoresMouseEvents();
    if (replaced)
        overlay = std::make_unique<OverlayWindow>(m_display, m_connection, m_x11Screen, window.ignoresMouseEvents(),
            overlayMode() == WaylandOverlayMode::PerPixelAlpha);
    overlay->apply(window, mainScreenGeometry());
    // Looked at afresh when an overlay is about to appear; while it is up, the watcher's notices
    // keep this current.
    if (overlay->wantsToBeShown() && !overlay->isVisible() && m_compositorWatcher)
        setCompositing(m_compositorWatcher->isCompositing());
    showOrHide(*overlay);
    // NOTE: an overlay that goes leaves the others' order as it was: no restack, whose raises the
    // X server would answer with events that wake the program at the end of every fade out.
    // An overlay ordered front where it already was (the engine orders its panels front at each
    // change of the tint, a slider's every step) leaves the X stacking alone: the stacking
    // watcher keeps the overlays above whatever came over them since.
    bool reordered = change == WindowChange::Ordering || change == WindowChange::Level;
    if (reordered && wasShown && !replaced && stackedOrder() == m_stackedOrder)
        return;
    if (replaced || (reordered && overlay->isVisible()))
        restack();
}

std::vector<std::uint64_t> QtBackend::stackedOrder()
{
    std::vector<std::uint64_t> numbers;
    for (auto& window : Window::orderedWindows())
        numbers.push_back(window->windowNumber());
    return numbers;
}

void QtBackend::displayWindow(Window& window)
{
    if (m_tray->display(window))
        return;
    // Drawn once it has its real window.
    if (m_windowsAfterFirstFrame.contains(window.windowNumber()))
        return;
    auto it = m_topLevels.find(window.windowNumber());
    if (it == m_topLevels.end())
        return Backend::displayWindow(window);
    it->second->display(window);
}

void QtBackend::beginWindowDrag(Window& window, const Event&)
{
    if (auto it = m_topLevels.find(window.windowNumber()); it != m_topLevels.end())
        it->second->beginDrag();
}

void QtBackend::cursorDidChange(const Cursor&)
{
    for (auto& [number, topLevel] : m_topLevels)
        topLevel->updateCursor();
}

void QtBackend::windowWillBeDestroyed(std::uint64_t windowNumber)
{
    m_overlays.erase(windowNumber);
    if (m_wayland)
        m_wayland->remove(windowNumber);
    m_alerts.erase(windowNumber);
    dropTopLevel(windowNumber);
}

void QtBackend::dropTopLevel(std::uint64_t windowNumber)
{
    if (auto it = m_topLevels.find(windowNumber); it != m_topLevels.end()) {
        // NOTE: the window may be handling the very event that released it: it goes once that is over.
        auto* topLevel = it->second.release();
        m_topLevels.erase(it);
        topLevel->hide();
        topLevel->deleteLater();
    }
}

void QtBackend::statusItemDidChange(StatusItem& item)
{
    m_tray->itemDidChange(item);
}

void QtBackend::statusItemWillBeRemoved(StatusItem& item)
{
    m_tray->itemWillBeRemoved(item);
}

Rect QtBackend::statusItemFrame(const StatusItem& item) const
{
    if (auto geometry = m_tray->geometryOf(item))
        return nsRectFromQt(*geometry, mainScreenGeometry());
    return Backend::statusItemFrame(item);
}

bool QtBackend::isStatusBarAvailable() const
{
    if (m_tray->isAvailable())
        return true;
    // NOTE: the items' icons come after the first frame, and the run may end before: the log
    // says at once that they cannot be seen.
    if (!StatusBar::systemStatusBar()->statusItems().empty())
        m_tray->reportIfUnavailable();
    return false;
}

const TrayIcon* QtBackend::trayIconFor(const StatusItem& item) const
{
    return m_tray->iconOf(item);
}

void QtBackend::setActivationPolicy(ActivationPolicy policy)
{
    m_accessory = policy == ActivationPolicy::Accessory;
    for (auto& [number, topLevel] : m_topLevels)
        topLevel->setHiddenFromTaskbar(m_accessory);
}

void QtBackend::controlDidChange(View& view)
{
    announceChange(view);
}

ColorRef QtBackend::highlightColor() const
{
    auto colour = QGuiApplication::palette().color(QPalette::Highlight).toRgb();
    return Color::deviceRGB(colour.redF(), colour.greenF(), colour.blueF(), 1);
}

bool QtBackend::prefersDarkAppearance() const
{
    return QGuiApplication::palette().color(QPalette::Window).lightness() < 128;
}

void QtBackend::activateApplication()
{
    for (auto& window : Window::orderedWindows()) {
        auto it = m_topLevels.find(window->windowNumber());
        if (it == m_topLevels.end() || !it->second->isVisible())
            continue;
        // NOTE: the stacking is redone from ns's order, not by raising this window alone: the
        // tint's overlays stay above it.
        restack();
        it->second->requestActivate();
        return;
    }
}

void QtBackend::focusMoved(bool focusEvent)
{
    // NOTE: looked at once the focus has settled: it passes through none on its way from a window
    // to a menu it opens, and a window ordered out or in may keep or get it only a moment later.
    RunLoop::main().async([focusEvent] {
        if (auto* backend = active())
            backend->updateActivity(focusEvent);
    });
}

void QtBackend::updateActivity(bool focusEvent)
{
    // Menus, dialogs and the tray make the program neither active nor inactive.
    if (QApplication::activePopupWidget())
        return;
    auto* focus = QGuiApplication::focusWindow();
    if (!focus) {
        // Only the desktop says that the focus has gone: a window just shown has not got it yet.
        if (focusEvent)
            Application::sharedApplication()->setActive(false);
        return;
    }
    bool ours = std::any_of(m_topLevels.begin(), m_topLevels.end(), [&](const auto& entry) { return entry.second.get() == focus; });
    if (ours)
        Application::sharedApplication()->setActive(focus->isVisible());
}

std::shared_ptr<MenuItem> QtBackend::trackMenu(Menu& menu, Point screenLocation, MenuDirection direction)
{
    return qt::trackMenu(menu, qtRectFromNs(makeRect(screenLocation.x, screenLocation.y, 0, 0), mainScreenGeometry()).topLeft(),
        direction == MenuDirection::Up);
}

void QtBackend::showColorPanel(ColorPanelRequest request)
{
    if (!m_colorPanel) {
        installIcon();
        m_colorPanel = std::make_unique<QtColorPanel>();
    }
    m_colorPanel->show(std::move(request));
}

void QtBackend::cancelColorPanel()
{
    if (m_colorPanel)
        m_colorPanel->cancel();
}

void QtBackend::alertDidShow(Alert& alert)
{
    auto window = alert.window();
    // The dialog stands in for the alert's own window, which a sheet has already ordered in.
    dropTopLevel(window->windowNumber());
    QWindow* sheetParent = nullptr;
    if (auto parent = window->sheetParent()) {
        if (auto it = m_topLevels.find(parent->windowNumber()); it != m_topLevels.end())
            sheetParent = it->second.get();
    }
    installIcon();
    m_alerts[window->windowNumber()] = std::make_unique<QtAlert>(alert, sheetParent);
}

void QtBackend::showOrHide(OverlayWindow& overlay)
{
    // Without a compositing manager the opacity is ignored and the tint would be solid colour.
    if (overlay.wantsToBeShown() && !m_compositing && !m_reportedNoCompositor) {
        m_reportedNoCompositor = true;
        log(kNoCompositingManager);
    }
    bool shown = overlay.wantsToBeShown() && m_compositing;
    if (!shown && overlay.isVisible() && m_overlayStacking)
        m_overlayStacking->overlayWillHide(static_cast<std::uint32_t>(overlay.windowId()));
    overlay.setShown(shown);
}

void QtBackend::compositingMayHaveChanged()
{
    bool compositing = m_compositorWatcher->isCompositing();
    if (compositing == m_compositing)
        return;
    setCompositing(compositing);
    if (compositing)
        m_reportedNoCompositor = false;
    for (auto& [number, overlay] : m_overlays)
        showOrHide(*overlay);
    restack();
}

void QtBackend::setCompositing(bool compositing)
{
    if (compositing == m_compositing)
        return;
    m_compositing = compositing;
    NotificationCenter::defaultCenter().post(TintAvailabilityDidChangeNotification);
}

WaylandOverlayMode QtBackend::overlayMode() const
{
    return m_wayland ? m_wayland->mode() : WaylandOverlayMode::X11;
}

std::optional<std::string> QtBackend::tintUnavailableReason() const
{
    if (m_wayland && m_wayland->unavailableReason())
        return m_wayland->unavailableReason();
    // Layer surfaces are blended by the Wayland compositor itself.
    if (m_compositing || (overlayMode() == WaylandOverlayMode::LayerShell))
        return std::nullopt;
    return std::string(kTintNeedsCompositingManager);
}

void QtBackend::handleQtMessage(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    auto* backend = active();
    if (backend && !backend->m_reportedServerLoss && backend->m_connection && xcb_connection_has_error(backend->m_connection)) {
        backend->m_reportedServerLoss = true;
        // NOTE: Qt ends the process with exit() next: what waits to be saved is written now.
        UserDefaults::synchronizeStandardUserDefaults();
        log(kServerGone);
    }
    if (backend && backend->m_previousMessageHandler) {
        backend->m_previousMessageHandler(type, context, text);
        return;
    }
    std::fputs(qPrintable(qFormatLogMessage(type, context, text) + '\n'), stderr);
}

void QtBackend::restack()
{
    m_stackedOrder = stackedOrder();
    auto windows = Window::orderedWindows();
    for (auto& window : windows | std::views::reverse) {
        if (auto it = m_overlays.find(window->windowNumber()); it != m_overlays.end())
            it->second->raise();
        else if (auto top = m_topLevels.find(window->windowNumber()); top != m_topLevels.end())
            top->second->raise();
    }
    // The window manager stacks our windows when it gets to it, other programs theirs at any time.
    if (m_overlayStacking)
        m_overlayStacking->overlaysDidChange();
}

int runApplication(int argc, char** argv, std::function<void()> didFinishLaunching, InstanceLock* instance)
{
    auto backend = QtBackend::create(argc, argv, true);
    if (!backend)
        return 1;
    Backend::install(std::move(backend));
    TerminationSignals termination([] { Application::sharedApplication()->terminate(nullptr); });
    std::unique_ptr<QSocketNotifier> reopenRequests;
    if (instance && instance->reopenDescriptor() >= 0) {
        reopenRequests = std::make_unique<QSocketNotifier>(instance->reopenDescriptor(), QSocketNotifier::Read);
        QObject::connect(reopenRequests.get(), &QSocketNotifier::activated, reopenRequests.get(), [instance] {
            if (instance->takeReopenRequests() > 0)
                RunLoop::main().async([] { Application::sharedApplication()->reopen(); });
        });
    }
    if (didFinishLaunching)
        RunLoop::main().async(std::move(didFinishLaunching));
    RunLoop::main().async([] {
        auto* backend = QtBackend::active();
        if (!backend)
            return;
        // Nowhere to click: the program must not stay out of reach behind an icon nobody sees.
        // NOTE: after the first frame, before the launch's later steps: the window that opens
        // then does not hold the tint back.
        backend->deferAfterFirstFrame([] {
            if (!StatusBar::systemStatusBar()->statusItems().empty() && !Backend::current().isStatusBarAvailable())
                Application::sharedApplication()->reopen();
        });
        backend->launchDidFinish();
    });
    RunLoop::main().run();
    UserDefaults::synchronizeStandardUserDefaults();
    reopenRequests.reset();
    // NOTE: Qt must go while the process is still in main; windows that outlive this are headless.
    Backend::install(std::make_unique<HeadlessBackend>());
    return Application::sharedApplication()->exitStatus();
}

}
