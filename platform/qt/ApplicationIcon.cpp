#include <platform/qt/ApplicationIcon.h>

#include <platform/foundation/Bundle.h>

#include <QGuiApplication>
#include <QIcon>

#include <string>

namespace ns::qt {

void installApplicationIcon()
{
    QIcon icon;
    for (int pixels : { 16, 24, 32, 48, 64, 128, 256 }) {
        if (auto path = Bundle::mainBundle().pathForResource("app-icon-" + std::to_string(pixels), "png"))
            icon.addFile(QString::fromStdString(path->string()), QSize(pixels, pixels));
    }
    if (!icon.isNull())
        QGuiApplication::setWindowIcon(icon);
}

}
