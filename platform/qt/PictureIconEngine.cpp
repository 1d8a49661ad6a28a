/*
 * Serves an icon from a list that the constructor strips of null pictures and sorts by area, and
 * that stays unchanged afterwards. Painting, pixmap requests and actualSize return early on an
 * empty list, then share one lookup that relies on the sorted order.
 */
#include <platform/qt/PictureIconEngine.h>

#include <QPainter>

#include <algorithm>

namespace ns::qt {

PictureIconEngine::PictureIconEngine(QList<QPixmap> pictures)
    : m_pictures(std::move(pictures))
{
    m_pictures.removeIf([](const QPixmap& picture) { return picture.isNull(); });
    std::sort(m_pictures.begin(), m_pictures.end(), [](const QPixmap& a, const QPixmap& b) { return a.width() * a.height() < b.width() * b.height(); });
}

const QPixmap& PictureIconEngine::pictureFor(const QSize& size) const
{
    // Ascending area makes the first match the smallest: with squares of 16, 32 and 64, a 24x24
    // request gets 32, while 100x100 falls through to 64.
    for (const auto& picture : m_pictures) {
        if (picture.width() >= size.width() && picture.height() >= size.height())
            return picture;
    }
    // The list must not be empty here; callers check that first.
    return m_pictures.back();
}

void PictureIconEngine::paint(QPainter* painter, const QRect& rect, QIcon::Mode, QIcon::State)
{
    if (m_pictures.isEmpty())
        return;
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->drawPixmap(rect, pictureFor(rect.size()));
}

QPixmap PictureIconEngine::pixmap(const QSize& size, QIcon::Mode, QIcon::State)
{
    if (m_pictures.isEmpty())
        return {};
    const QPixmap& picture = pictureFor(size);
    if (picture.size() == size)
        return picture;
    // Keeping the aspect ratio can leave one side short: a 64x32 picture asked for 32x32 gives
    // 32x16.
    return picture.scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

QSize PictureIconEngine::actualSize(const QSize& size, QIcon::Mode, QIcon::State)
{
    if (m_pictures.isEmpty())
        return {};
    return pictureFor(size).size().scaled(size, Qt::KeepAspectRatio);
}

QList<QSize> PictureIconEngine::availableSizes(QIcon::Mode, QIcon::State)
{
    QList<QSize> sizes;
    for (const auto& picture : m_pictures)
        sizes.push_back(picture.size());
    return sizes;
}

QIconEngine* PictureIconEngine::clone() const
{
    return new PictureIconEngine(m_pictures);
}

}
