#pragma once

#include <platform/ui/Backend.h>

#include <memory>
#include <optional>

class QColorDialog;

namespace ns::qt {

// The colour panel on the desktop: one colour dialog for the process, shown without buttons
// because, like the panel it stands for, every colour picked in it counts at once. It serves one
// request at a time; a new request takes it over and the one before hears that it closed. Escape
// closes it and gives back the colour it opened with.
class QtColorPanel final {
public:
    // The dialog's title, by which a person (or a test) finds it.
    static constexpr const char* Title = "Colors";

    QtColorPanel();
    ~QtColorPanel();

    void show(ColorPanelRequest);
    bool isOpen() const { return m_request.has_value(); }
    // Escape: the opening colour back (when another was picked), and the panel closes.
    void cancel();

private:
    void closed();
    void restoreOpeningColor();

    std::unique_ptr<QColorDialog> m_dialog;
    std::optional<ColorPanelRequest> m_request;
    bool m_picked = false;
};

}
