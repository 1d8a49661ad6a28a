/*
 * Runs an alert as a modal session or a sheet and turns a button press into the response code that
 * ends it. Both forms use one lazily made panel and go through show, which records the mode and
 * hands the alert to the backend. pressButton reads that mode to choose which session to end; the
 * runModal caller or the sheet's callback then hides the panel and delivers the code.
 */
#include <platform/ui/Backend.h>
#include <platform/ui/Alert.h>
#include <platform/ui/Application.h>

#include <algorithm>

namespace ns {

namespace {

constexpr double kAlertWidth = 420;
constexpr double kAlertHeight = 150;
constexpr const char* kDefaultButtonTitle = "OK";

}

std::shared_ptr<Window> Alert::window()
{
    if (!m_window)
        m_window = Panel::make(makeRect(0, 0, kAlertWidth, kAlertHeight), WindowStyleMaskTitled, BackingStoreType::Buffered, true);
    return m_window;
}

void Alert::show(Mode mode)
{
    // The default title stays in the list, so a button added after the first showing gets index 1.
    if (m_buttonTitles.empty())
        m_buttonTitles.push_back(kDefaultButtonTitle);
    m_mode = mode;
    Backend::current().alertDidShow(*this);
}

ModalResponse Alert::runModal()
{
    // Holds the alert for the whole session, even if the caller's last reference goes while it
    // runs.
    auto self = std::static_pointer_cast<Alert>(shared_from_this());
    m_answer.reset();
    show(Mode::Modal);
    // An answer given while the alert was being shown ends the session before it starts.
    auto response = m_answer ? *m_answer : Application::sharedApplication()->runModalForWindow(window());
    m_mode = Mode::Hidden;
    window()->orderOut();
    return response;
}

void Alert::beginSheetModalForWindow(const std::shared_ptr<Window>& parent, std::function<void(ModalResponse)> completionHandler)
{
    auto self = std::static_pointer_cast<Alert>(shared_from_this());
    // NOTE: the sheet holds the alert until it ends, as the platform's does.
    Application::sharedApplication()->beginSheet(window(), parent, [self, completionHandler](Window& sheet, ModalResponse code) {
        // Hidden is set before the handler runs, so isShown() is already false inside it.
        self->m_mode = Mode::Hidden;
        sheet.orderOut();
        if (completionHandler)
            completionHandler(code);
    });
    // The alert is shown only if beginSheet made its window a sheet; otherwise the mode stays as
    // it was.
    if (window()->isSheet())
        show(Mode::Sheet);
}

void Alert::beginSheetModalForWindow(const std::shared_ptr<Window>& parent, DidEnd didEnd, const void* contextInfo)
{
    auto self = std::static_pointer_cast<Alert>(shared_from_this());
    Application::sharedApplication()->beginSheet(window(), parent, [self, didEnd, contextInfo](Window& sheet, ModalResponse code) {
        self->m_mode = Mode::Hidden;
        sheet.orderOut();
        if (didEnd)
            didEnd(*self, code, contextInfo);
    });
    if (window()->isSheet())
        show(Mode::Sheet);
}

std::optional<std::size_t> Alert::cancelButtonIndex() const
{
    // The match is exact and the first one wins: "Save", "Cancel" gives 1.
    auto it = std::find(m_buttonTitles.begin(), m_buttonTitles.end(), CancelButtonTitle);
    if (it != m_buttonTitles.end())
        return static_cast<std::size_t>(it - m_buttonTitles.begin());
    if (m_buttonTitles.size() == 1)
        return 0;
    return std::nullopt;
}

void Alert::cancel()
{
    if (auto index = cancelButtonIndex())
        pressButton(*index);
}

void Alert::pressButton(std::size_t index)
{
    if (index >= m_buttonTitles.size())
        return;
    ModalResponse response = AlertFirstButtonReturn + static_cast<ModalResponse>(index);
    auto app = Application::sharedApplication();
    if (m_mode == Mode::Modal) {
        // Kept for runModal, which skips the session if the press came during show.
        m_answer = response;
        app->stopModalWithCode(response);
    }
    else if (m_mode == Mode::Sheet)
        app->endSheet(window(), response);
}

}
