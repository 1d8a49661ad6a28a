#include <platform/qt/PainterContext.h>
#include <platform/qt/QtColorPanel.h>

#include <QColorDialog>
#include <QSignalBlocker>

namespace ns::qt {

QtColorPanel::QtColorPanel()
    : m_dialog(std::make_unique<QColorDialog>())
{
    m_dialog->setWindowTitle(Title);
    // Qt's own dialog everywhere: a desktop's native one may not report colours as they change.
    m_dialog->setOptions(QColorDialog::NoButtons | QColorDialog::DontUseNativeDialog);
    // Opening the panel brings it to the front without taking the focus from the window that
    // opened it.
    m_dialog->setAttribute(Qt::WA_ShowWithoutActivating);
    QObject::connect(m_dialog.get(), &QColorDialog::currentColorChanged, m_dialog.get(), [this](const QColor& color) {
        if (!m_request || !m_request->colorDidChange || !color.isValid())
            return;
        auto rgb = color.toRgb();
        m_request->colorDidChange(Color::deviceRGB(rgb.redF(), rgb.greenF(), rgb.blueF(), rgb.alphaF()));
    });
    QObject::connect(m_dialog.get(), &QDialog::finished, m_dialog.get(), [this] { closed(); });
}

QtColorPanel::~QtColorPanel() = default;

void QtColorPanel::show(ColorPanelRequest request)
{
    // NOTE: the request before hears didClose first, as when the panel really closes.
    if (m_request) {
        auto previous = std::move(*m_request);
        m_request.reset();
        if (previous.didClose)
            previous.didClose();
    }
    if (request.color) {
        // The colour the panel starts from is no pick.
        QSignalBlocker quiet(m_dialog.get());
        m_dialog->setCurrentColor(qtColor(*request.color));
    }
    m_request = std::move(request);
    m_dialog->show();
    m_dialog->raise();
}

void QtColorPanel::closed()
{
    if (!m_request)
        return;
    auto closing = std::move(*m_request);
    m_request.reset();
    if (closing.didClose)
        closing.didClose();
}

}
