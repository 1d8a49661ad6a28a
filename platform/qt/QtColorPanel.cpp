#include <platform/qt/PainterContext.h>
#include <platform/qt/QtColorPanel.h>
#include <platform/qt/TopLevelWindow.h>

#include <QColorDialog>
#include <QKeyEvent>
#include <QWindow>
#include <QSignalBlocker>

namespace ns::qt {

namespace {

// Escape first hands the colour the panel opened with back, then closes the dialog as usual.
class ColorDialog final : public QColorDialog {
public:
    std::function<void()> willCancel;

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier && willCancel)
            willCancel();
        QColorDialog::keyPressEvent(event);
    }
};

}

QtColorPanel::QtColorPanel()
    : m_dialog(std::make_unique<ColorDialog>())
{
    static_cast<ColorDialog&>(*m_dialog).willCancel = [this] { restoreOpeningColor(); };
    m_dialog->setWindowTitle(Title);
    // Qt's own dialog everywhere: a desktop's native one may not report colours as they change.
    m_dialog->setOptions(QColorDialog::NoButtons | QColorDialog::DontUseNativeDialog);
    // Opening the panel brings it to the front without taking the focus from the window that
    // opened it.
    m_dialog->setAttribute(Qt::WA_ShowWithoutActivating);
    // A panel: working in it leaves the window that opened it key (see TopLevelWindow::focusChanged).
    m_dialog->createWinId();
    if (auto* handle = m_dialog->windowHandle())
        handle->setProperty(KeepsOpenerKeyProperty, true);
    QObject::connect(m_dialog.get(), &QColorDialog::currentColorChanged, m_dialog.get(), [this](const QColor& color) {
        if (!m_request || !m_request->colorDidChange || !color.isValid())
            return;
        auto rgb = color.toRgb();
        m_picked = true;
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
    m_picked = false;
    m_dialog->show();
    m_dialog->raise();
}

void QtColorPanel::restoreOpeningColor()
{
    if (m_request && m_picked && m_request->color && m_request->colorDidChange)
        m_request->colorDidChange(m_request->color);
}

void QtColorPanel::cancel()
{
    if (!m_request)
        return;
    restoreOpeningColor();
    m_dialog->reject();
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
