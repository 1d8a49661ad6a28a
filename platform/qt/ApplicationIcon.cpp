#include <platform/qt/ApplicationIcon.h>
#include <platform/qt/PainterContext.h>
#include <platform/qt/PictureIconEngine.h>

#include <platform/foundation/Bundle.h>

#include <QGuiApplication>
#include <QIcon>
#include <QPixmap>

#include <string>

namespace ns::qt {

void installApplicationIcon()
{
    QList<QPixmap> pictures;
    for (int pixels : { 16, 24, 32, 48, 64, 128, 256 }) {
        if (auto path = Bundle::mainBundle().pathForResource("app-icon-" + std::to_string(pixels), "png")) {
            // From an image: QPixmap's own loading keeps each file in the pixmap cache too.
            QImage image = readPng(path->string());
            if (!image.isNull())
                pictures.push_back(QPixmap::fromImage(std::move(image)));
        }
    }
    // Not QIcon::addFile: its engine would fill the pixmap cache, whose flush timer wakes the idle program.
    if (!pictures.isEmpty())
        QGuiApplication::setWindowIcon(QIcon(new PictureIconEngine(std::move(pictures))));
}

}
