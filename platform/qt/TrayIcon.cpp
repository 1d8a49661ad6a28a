#include <platform/qt/PainterContext.h>
#include <platform/qt/PictureIconEngine.h>
#include <platform/qt/ProgramName.h>
#include <platform/qt/TrayIcon.h>
#include <platform/qt/WindowInput.h>

#include <platform/foundation/RunLoop.h>
#include <platform/ui/Window.h>
#include <platform/ui/View.h>
#include <platform/ui/StatusBar.h>

#include <QApplication>
#include <QGuiApplication>
#include <QIcon>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QWidget>

namespace ns::qt {

namespace {

double trayScale()
{
    auto* screen = QGuiApplication::primaryScreen();
    return screen ? screen->devicePixelRatio() : 1;
}

}

TrayIcon::TrayIcon(const std::shared_ptr<StatusItem>& item)
    : m_item(item)
    , m_icon(std::make_unique<QSystemTrayIcon>())
{
    // Trays, screen readers and the desktop's list of tray items name the icon by this.
    m_icon->setToolTip(programName());
    QObject::connect(m_icon.get(), &QSystemTrayIcon::activated, m_icon.get(), [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason != QSystemTrayIcon::Trigger && reason != QSystemTrayIcon::Context)
            return;
        bool right = reason == QSystemTrayIcon::Context;
        unsigned flags = nsModifierFlags(QGuiApplication::keyboardModifiers());
        // NOTE: the click may open a menu, whose tracking runs the loop: not inside Qt's handler
        // of the tray's mouse press, but from the main queue right after it.
        RunLoop::main().async([item = m_item, right, flags] {
            if (auto strong = item.lock())
                strong->performClick(right, flags);
        });
    });
}

TrayIcon::~TrayIcon()
{
    m_icon->hide();
}

void TrayIcon::display(Window& window)
{
    Size size = window.frame().size;
    double scale = trayScale();
    window.setBackingScaleFactor(scale);
    window.setViewsNeedDisplay(false);
    // The views alone: the tray's own background shows around them, not the window's.
    auto content = window.contentView();
    QImage image = PainterContext::render(size, scale, [&](GraphicsContext&) {
        if (content)
            content->display();
    });
    if (image.isNull())
        return;
    m_image = std::move(image);
    ++m_renderCount;
    reshow();
}

void TrayIcon::reshow()
{
    if (m_image.isNull())
        return;
    // NOTE: QIcon takes ownership of its engine.
    m_icon->setIcon(QIcon(new PictureIconEngine({ QPixmap::fromImage(m_image) })));
    if (!m_icon->isVisible())
        m_icon->show();
    nameDockedWindow();
}

void TrayIcon::nameDockedWindow()
{
    // NOTE: in an XEmbed tray the icon is a window of Qt's own, made when the icon docks (again
    // for each tray that comes), which Qt leaves untitled: the tray and the desktop name it by
    // its title.
    for (auto* widget : QApplication::topLevelWidgets()) {
        if (widget->objectName() != QLatin1String("QSystemTrayIconSys") || widget->windowTitle() == programName())
            continue;
        widget->setWindowTitle(programName());
        widget->setAccessibleName(programName());
    }
}

QRect TrayIcon::geometry() const
{
    return m_icon->geometry();
}

}
