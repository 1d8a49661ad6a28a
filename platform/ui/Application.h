#pragma once

#include <platform/ui/Window.h>
#include <platform/ui/Event.h>
#include <platform/ui/Responder.h>

#include <cstdint>

#include <functional>
#include <optional>
#include <memory>
#include <vector>

namespace ns {

enum class ActivationPolicy;

// The name of the main interface file in the bundle's resources.
inline constexpr const char* MainInterfaceFileName = "MainMenu";

// What the application tells its delegate: the two halves of the launch, each activation, and a
// reopen (a second start of the program while this one runs).
class ApplicationDelegate {
public:
    virtual ~ApplicationDelegate();
    virtual void applicationWillFinishLaunching() { }
    virtual void applicationDidFinishLaunching() { }
    virtual void applicationDidBecomeActive() { }
    // Answers whether the application should do its own reopen work (it has none here).
    virtual bool applicationShouldHandleReopen(bool hasVisibleWindows) { (void)hasVisibleWindows; return true; }
};

// The application object: its windows, the key and main windows, sheets and modal sessions, and
// the delivery of input to windows.
class Application final : public Responder {
    NS_OBJECT(Application, Responder)
public:
    static std::shared_ptr<Application> sharedApplication();

    std::vector<std::shared_ptr<Window>> windows() const { return Window::allWindows(); }
    std::shared_ptr<Window> keyWindow() const { return Window::keyWindow(); }
    std::shared_ptr<Window> mainWindow() const { return Window::mainWindow(); }

    // Shows `sheet` on `window`, placed where the window's delegate says; `didEnd` gets the code
    // endSheet gives. The sheet stays on screen until someone orders it out (usually didEnd).
    using SheetDidEnd = std::function<void(Window& sheet, ModalResponse returnCode)>;
    void beginSheet(const std::shared_ptr<Window>& sheet, const std::shared_ptr<Window>& window, SheetDidEnd didEnd);
    // Ends the sheet `sheet` shows, if it shows one; nothing otherwise.
    void endSheet(const std::shared_ptr<Window>& sheet, ModalResponse returnCode = 0);

    // Runs the main run loop in its modal mode until stopModalWithCode, and answers the code; on a
    // manual clock with nothing left to run, ModalResponseAbort.
    ModalResponse runModalForWindow(const std::shared_ptr<Window>& window);
    void stopModalWithCode(ModalResponse code);
    std::shared_ptr<Window> modalWindow() const { return m_modalWindow.lock(); }

    // Delivers input to its window (or the key window): a press also makes that window key.
    // First the local monitors whose mask matches see it, in the order they were added: each
    // answers the event to pass on (the same or another) or none to swallow it.
    void sendEvent(const Event&);
    using EventMonitor = std::function<std::optional<Event>(const Event&)>;
    // The token removes the monitor again.
    std::uint64_t addLocalMonitorForEventsMatchingMask(EventMask mask, EventMonitor monitor);
    void removeMonitor(std::uint64_t token);

    // Sends an action: to `target` when it answers it (a target that does not answers false, and
    // the action goes nowhere); without a target to the first responder that answers it, going up
    // the chain from `sender` (views, their superviews and controllers, the window, its
    // controller), then from the key window's first responder, then this application.
    bool sendAction(const std::string& action, const std::shared_ptr<Object>& target, const std::shared_ptr<Object>& sender);

    // Not owned: whoever made the delegate (the main interface file) keeps it.
    std::shared_ptr<ApplicationDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(const std::shared_ptr<ApplicationDelegate>& delegate) { m_delegate = delegate; }

    // The launch: the delegate hears will-finish, then did-finish launching; after that the
    // application counts as active (the launch's activation), once.
    void finishLaunching();
    bool isActive() const { return m_active; }
    // The desktop says whether one of the program's windows has the focus. Becoming active tells
    // the delegate; the headless backend makes it active on every activation.
    void setActive(bool active);
    void activateIgnoringOtherApps(bool flag);
    // The process type: shown in the taskbar and window switcher or not. Answers true.
    bool setActivationPolicy(ActivationPolicy policy);
    ActivationPolicy activationPolicy() const { return m_activationPolicy; }
    // A second start of the program: the delegate is asked whether to handle the reopen.
    void reopen();
    // Ends the application: the main run loop stops and the program's start returns status 0.
    void terminate(const std::shared_ptr<Object>& sender);
    bool isTerminating() const { return m_terminating; }
    // What the program's start answers once the run loop has ended: 0 unless a failure set another.
    int exitStatus() const { return m_exitStatus; }
    void setExitStatus(int status) { m_exitStatus = status; }

    // The program's start: loads the main interface file with the application as its owner (the
    // object its "delegate" outlet names becomes the delegate; the file's objects live as long as
    // the application), then finishLaunching. False, after the loader's log line, when the file
    // cannot be loaded: nothing is launched then.
    bool launchWithMainInterfaceFile(const std::string& name);

    bool setInterfaceReference(const std::string& name, const std::shared_ptr<Object>& object) override;

    Application() = default;

private:
    struct Monitor {
        std::uint64_t token;
        EventMask mask;
        std::shared_ptr<EventMonitor> handler;
    };
    std::vector<Monitor> m_monitors;
    std::uint64_t m_nextMonitorToken = 1;
    struct Sheet {
        std::weak_ptr<Window> sheet;
        SheetDidEnd didEnd;
    };
    std::vector<Sheet> m_sheets;
    std::weak_ptr<Window> m_modalWindow;
    std::optional<ModalResponse> m_modalResponse;
    int m_modalDepth = 0;
    std::weak_ptr<ApplicationDelegate> m_delegate;
    std::vector<std::shared_ptr<Object>> m_mainInterfaceObjects;
    bool m_active = false;
    bool m_terminating = false;
    int m_exitStatus = 0;
    ActivationPolicy m_activationPolicy {};
};

}
