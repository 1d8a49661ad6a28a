#pragma once

#include <memory>
#include <vector>

class QAbstractButton;
class QCheckBox;
class QMessageBox;
class QWindow;

namespace ns {
class Alert;
}

namespace ns::qt {

// An alert on the desktop: a real dialog with the alert's message, informative text and buttons in
// their order, and its suppression check box when it shows one. Application-modal, or modal to
// `sheetParent` when the alert is a sheet. A press answers the alert through Alert::pressButton,
// with the check box's state handed over first; the dialog then goes.
class QtAlert final {
public:
    static constexpr const char* SuppressionTitle = "Do not show this message again";

    QtAlert(Alert&, QWindow* sheetParent);
    ~QtAlert();
    QtAlert(const QtAlert&) = delete;
    QtAlert& operator=(const QtAlert&) = delete;

private:
    void pressed(QAbstractButton*);

    std::weak_ptr<Alert> m_alert;
    std::unique_ptr<QMessageBox> m_box;
    // Owned by the dialog, in the alert's order.
    std::vector<QAbstractButton*> m_buttons;
    QCheckBox* m_suppression = nullptr;
};

}
