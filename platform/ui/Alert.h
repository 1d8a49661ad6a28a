#pragma once

#include <platform/foundation/Object.h>
#include <platform/ui/Window.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ns {

enum class AlertStyle : int {
    Warning = 0,
    Informational = 1,
    Critical = 2,
};

// A message with buttons and an optional suppression check box, run as an application-modal
// session or shown as a sheet on a window. Its answer is AlertFirstButtonReturn plus the index of
// the pressed button. The backend shows it (Backend::alertDidShow); headless, a test answers it
// through pressButton.
class Alert final : public Object {
    NS_OBJECT(Alert, Object)
public:
    const std::string& messageText() const { return m_messageText; }
    void setMessageText(std::string text) { m_messageText = std::move(text); }
    const std::string& informativeText() const { return m_informativeText; }
    void setInformativeText(std::string text) { m_informativeText = std::move(text); }
    AlertStyle alertStyle() const { return m_style; }
    void setAlertStyle(AlertStyle style) { m_style = style; }
    void addButtonWithTitle(std::string title) { m_buttonTitles.push_back(std::move(title)); }
    const std::vector<std::string>& buttonTitles() const { return m_buttonTitles; }
    bool showsSuppressionButton() const { return m_showsSuppressionButton; }
    void setShowsSuppressionButton(bool flag) { m_showsSuppressionButton = flag; }
    // 1 when the suppression check box is ticked, else 0.
    int suppressionButtonState() const { return m_suppressionState; }
    void setSuppressionButtonState(int state) { m_suppressionState = state ? 1 : 0; }

    // The panel the alert shows in.
    std::shared_ptr<Window> window();
    bool isShown() const { return m_mode != Mode::Hidden; }

    ModalResponse runModal();
    // The sheet form whose handler gets the answer (the newer systems').
    void beginSheetModalForWindow(const std::shared_ptr<Window>& window, std::function<void(ModalResponse)> completionHandler);
    // The sheet form with a did-end callback and a context (the older systems').
    using DidEnd = std::function<void(Alert&, ModalResponse returnCode, const void* contextInfo)>;
    void beginSheetModalForWindow(const std::shared_ptr<Window>& window, DidEnd didEnd, const void* contextInfo);

    // The user presses the button at that index (0 is the first; an alert without buttons has an
    // "OK" button). Nothing happens while the alert is not shown.
    void pressButton(std::size_t index);
    // The button Escape presses: the one titled "Cancel", else the only one; none when there are
    // several and none is "Cancel".
    std::optional<std::size_t> cancelButtonIndex() const;
    // The user presses Escape: the cancel button, when there is one.
    void cancel();

    static constexpr const char* CancelButtonTitle = "Cancel";

private:
    enum class Mode { Hidden, Modal, Sheet };
    void show(Mode);

    std::string m_messageText;
    std::string m_informativeText;
    AlertStyle m_style = AlertStyle::Warning;
    std::vector<std::string> m_buttonTitles;
    bool m_showsSuppressionButton = false;
    int m_suppressionState = 0;
    std::shared_ptr<Window> m_window;
    Mode m_mode = Mode::Hidden;
    std::optional<ModalResponse> m_answer;
};

}
