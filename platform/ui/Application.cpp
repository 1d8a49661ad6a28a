#include <platform/ui/Backend.h>
#include <platform/foundation/Immortal.h>
#include <platform/foundation/RunLoop.h>
#include <platform/foundation/UserDefaults.h>
#include <platform/ui/Application.h>
#include <platform/ui/Event.h>
#include <platform/ui/InterfaceFile.h>

#include <algorithm>

namespace ns {

ApplicationDelegate::~ApplicationDelegate() = default;

std::shared_ptr<Application> Application::sharedApplication()
{
    // NOTE: never destroyed. The main interface file's objects (the delegate, and what it made) go
    // with the application, and their destructors reach singletons that exit may have destroyed
    // already; the program tears nothing down at quit.
    static Immortal<std::shared_ptr<Application>> application(std::make_shared<Application>());
    return application.value;
}

void Application::beginSheet(const std::shared_ptr<Window>& sheet, const std::shared_ptr<Window>& window, SheetDidEnd didEnd)
{
    if (!sheet || !window || sheet == window || window->attachedSheet() || sheet->isSheet())
        return;
    sheet->m_sheetParent = window;
    window->m_attachedSheet = sheet;
    m_sheets.push_back({ sheet, std::move(didEnd) });

    // The sheet hangs from the top of the content area, centred; the delegate may move that edge.
    Rect parent = window->frame();
    Rect content = Window::contentRectForFrameRect(makeRect(0, 0, parent.width(), parent.height()), window->styleMask());
    Rect edge = makeRect(0, content.maxY(), parent.width(), 0);
    if (auto delegate = window->delegate())
        edge = delegate->willPositionSheet(*window, *sheet, edge);
    Rect frame = sheet->frame();
    frame.origin = { parent.minX() + edge.minX() + (edge.width() - frame.width()) / 2, parent.minY() + edge.minY() - frame.height() };
    sheet->setFrame(frame, true);
    sheet->makeKeyAndOrderFront();
}

void Application::endSheet(const std::shared_ptr<Window>& sheet, ModalResponse returnCode)
{
    auto it = std::find_if(m_sheets.begin(), m_sheets.end(), [&](const Sheet& s) { return s.sheet.lock() == sheet; });
    if (!sheet || it == m_sheets.end())
        return;
    auto didEnd = std::move(it->didEnd);
    m_sheets.erase(it);
    if (auto parent = sheet->sheetParent())
        parent->m_attachedSheet.reset();
    sheet->m_sheetParent.reset();
    if (didEnd)
        didEnd(*sheet, returnCode);
}

ModalResponse Application::runModalForWindow(const std::shared_ptr<Window>& window)
{
    auto outerWindow = std::exchange(m_modalWindow, window);
    auto outerResponse = std::exchange(m_modalResponse, std::nullopt);
    ++m_modalDepth;
    if (window)
        window->makeKeyAndOrderFront();
    RunLoop::main().run(RunLoopMode::Modal);
    ModalResponse response = m_modalResponse.value_or(ModalResponseAbort);
    --m_modalDepth;
    m_modalWindow = outerWindow;
    m_modalResponse = outerResponse;
    return response;
}

void Application::stopModalWithCode(ModalResponse code)
{
    if (!m_modalDepth || m_modalResponse)
        return;
    m_modalResponse = code;
    RunLoop::main().stop();
}

std::uint64_t Application::addLocalMonitorForEventsMatchingMask(EventMask mask, EventMonitor monitor)
{
    if (!monitor)
        return 0;
    auto token = m_nextMonitorToken++;
    m_monitors.push_back({ token, mask, std::make_shared<EventMonitor>(std::move(monitor)) });
    return token;
}

void Application::removeMonitor(std::uint64_t token)
{
    std::erase_if(m_monitors, [&](const Monitor& m) { return m.token == token; });
}

void Application::sendEvent(const Event& incoming)
{
    std::optional<Event> passed = incoming;
    // NOTE: a copy, so a monitor may add or remove monitors (itself too) while it runs.
    auto monitors = m_monitors;
    for (auto& monitor : monitors) {
        bool removed = std::none_of(m_monitors.begin(), m_monitors.end(), [&](const Monitor& m) { return m.token == monitor.token; });
        if (removed || !(monitor.mask & eventMaskFromType(passed->type())))
            continue;
        passed = (*monitor.handler)(*passed);
        if (!passed)
            return;
    }
    const Event& event = *passed;
    auto window = event.window();
    if (!window)
        window = keyWindow();
    if (!window)
        return;
    if ((event.type() == EventType::LeftMouseDown || event.type() == EventType::RightMouseDown) && !window->isKeyWindow() && window->isVisible())
        window->makeKeyAndOrderFront();
    window->sendEvent(event);
    // A button let go ends a click or a drag: what it changed is saved now, in one write, not
    // after the store's quiet time.
    if (event.type() == EventType::LeftMouseUp || event.type() == EventType::RightMouseUp)
        UserDefaults::synchronizeStandardUserDefaults();
}

bool Application::sendAction(const std::string& action, const std::shared_ptr<Object>& target, const std::shared_ptr<Object>& sender)
{
    if (action.empty())
        return false;
    if (target) {
        auto responder = std::dynamic_pointer_cast<Responder>(target);
        return responder && responder->performAction(action, sender);
    }
    auto walk = [&](std::shared_ptr<Responder> responder) {
        // NOTE: a chain is a list, but a bounded walk keeps a mis-linked cycle from hanging input.
        for (int steps = 0; responder && steps < 1000; ++steps, responder = responder->nextResponder()) {
            if (responder->performAction(action, sender))
                return true;
        }
        return false;
    };
    if (walk(std::dynamic_pointer_cast<Responder>(sender)))
        return true;
    if (auto key = keyWindow(); key && walk(key->firstResponder()))
        return true;
    return performAction(action, sender);
}

void Application::finishLaunching()
{
    if (auto delegate = this->delegate())
        delegate->applicationWillFinishLaunching();
    if (auto delegate = this->delegate())
        delegate->applicationDidFinishLaunching();
    setActive(true);
}

void Application::setActive(bool active)
{
    if (active == m_active)
        return;
    m_active = active;
    if (active) {
        if (auto delegate = this->delegate())
            delegate->applicationDidBecomeActive();
    }
}

void Application::activateIgnoringOtherApps(bool)
{
    Backend::current().activateApplication();
}

bool Application::setActivationPolicy(ActivationPolicy policy)
{
    m_activationPolicy = policy;
    Backend::current().setActivationPolicy(policy);
    return true;
}

void Application::reopen()
{
    auto windows = Window::allWindows();
    bool visible = std::any_of(windows.begin(), windows.end(), [](const auto& w) { return w->isVisible(); });
    if (auto delegate = this->delegate())
        delegate->applicationShouldHandleReopen(visible);
}

void Application::terminate(const std::shared_ptr<Object>&)
{
    if (m_terminating)
        return;
    m_terminating = true;
    // NOTE: a change still waiting for the store's quiet time must not be lost with the process.
    UserDefaults::synchronizeStandardUserDefaults();
    // NOTE: from inside a menu or a modal session too: every run of the loop ends, the outermost last.
    RunLoop::main().stopAll();
}

bool Application::setInterfaceReference(const std::string& name, const std::shared_ptr<Object>& object)
{
    if (name == "delegate") {
        auto delegate = std::dynamic_pointer_cast<ApplicationDelegate>(object);
        if (!delegate)
            return false;
        setDelegate(delegate);
        return true;
    }
    return Responder::setInterfaceReference(name, object);
}

bool Application::launchWithMainInterfaceFile(const std::string& name)
{
    auto objects = InterfaceFile::load(name, shared_from_this());
    if (!objects)
        return false;
    m_mainInterfaceObjects = std::move(*objects);
    finishLaunching();
    return true;
}

}
