#include <platform/qt/ProgramName.h>
#include <platform/qt/QtAlert.h>

#include <platform/ui/Alert.h>

#include <QCheckBox>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QWindow>

#include <algorithm>

namespace ns::qt {

namespace {

QMessageBox::Icon iconFor(AlertStyle style)
{
    switch (style) {
    case AlertStyle::Informational:
        return QMessageBox::Information;
    case AlertStyle::Critical:
        return QMessageBox::Critical;
    case AlertStyle::Warning:
        break;
    }
    return QMessageBox::Warning;
}

}

QtAlert::QtAlert(Alert& alert, QWindow* sheetParent)
    : m_alert(std::static_pointer_cast<Alert>(alert.shared_from_this()))
    , m_box(std::make_unique<QMessageBox>())
{
    auto message = QString::fromStdString(alert.messageText());
    // The program names the dialog: a title bar is too narrow for the message, which the dialog shows.
    m_box->setWindowTitle(programName());
    m_box->setIcon(iconFor(alert.alertStyle()));
    // NOTE: the texts are shown as written, never read as markup.
    m_box->setTextFormat(Qt::PlainText);
    m_box->setText(message);
    m_box->setInformativeText(QString::fromStdString(alert.informativeText()));
    if (auto* informative = m_box->findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel")))
        informative->setTextFormat(Qt::PlainText);
    // One role for all, so the dialog keeps the alert's order.
    for (auto& title : alert.buttonTitles())
        m_buttons.push_back(m_box->addButton(QString::fromStdString(title), QMessageBox::ActionRole));
    if (!m_buttons.empty())
        m_box->setDefaultButton(static_cast<QPushButton*>(m_buttons.front()));
    if (auto cancel = alert.cancelButtonIndex(); cancel && *cancel < m_buttons.size())
        m_box->setEscapeButton(m_buttons[*cancel]);
    if (alert.showsSuppressionButton()) {
        auto box = std::make_unique<QCheckBox>(SuppressionTitle);
        box->setChecked(alert.suppressionButtonState() == 1);
        m_suppression = box.get();
        // The dialog takes it over.
        m_box->setCheckBox(box.release());
    }
    QObject::connect(m_box.get(), &QMessageBox::buttonClicked, m_box.get(), [this](QAbstractButton* button) { pressed(button); });

    if (sheetParent) {
        m_box->setWindowModality(Qt::WindowModal);
        m_box->winId();
        m_box->windowHandle()->setTransientParent(sheetParent);
    } else {
        m_box->setWindowModality(Qt::ApplicationModal);
    }
    m_box->show();
}

QtAlert::~QtAlert()
{
    // NOTE: the dialog may be handling the very press that led here: it goes once that is over.
    m_box->hide();
    m_box.release()->deleteLater();
}

void QtAlert::pressed(QAbstractButton* button)
{
    auto alert = m_alert.lock();
    auto it = std::find(m_buttons.begin(), m_buttons.end(), button);
    if (!alert || it == m_buttons.end())
        return;
    if (m_suppression)
        alert->setSuppressionButtonState(m_suppression->isChecked() ? 1 : 0);
    alert->pressButton(static_cast<std::size_t>(it - m_buttons.begin()));
}

}
