#pragma once

#include <QIconEngine>
#include <QList>
#include <QPixmap>

namespace ns::qt {

// An icon made of ready pictures, handed out as they are (or scaled from the nearest larger one).
// NOTE: Qt's own pixmap engine puts every size it is asked for into the pixmap cache, whose flush
// timer then wakes the idle program 30 s later; this engine keeps nothing but its pictures.
class PictureIconEngine final : public QIconEngine {
public:
    explicit PictureIconEngine(QList<QPixmap> pictures);

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode, QIcon::State) override;
    QPixmap pixmap(const QSize& size, QIcon::Mode, QIcon::State) override;
    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override;
    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override;
    QIconEngine* clone() const override;

private:
    // The smallest picture that covers the size, else the largest there is.
    const QPixmap& pictureFor(const QSize& size) const;

    QList<QPixmap> m_pictures;
};

}
