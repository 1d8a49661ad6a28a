#include <platform/qt/PainterContext.h>
#include <platform/qt/QtFontMetrics.h>

#include <QLinearGradient>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace ns::qt {

namespace {

QColor qtColor(const Color& color)
{
    return QColor::fromRgbF(float(std::clamp(color.redComponent(), 0.0, 1.0)), float(std::clamp(color.greenComponent(), 0.0, 1.0)),
        float(std::clamp(color.blueComponent(), 0.0, 1.0)), float(std::clamp(color.alphaComponent(), 0.0, 1.0)));
}

QTransform qtTransform(const AffineTransform& t)
{
    // Both map row vectors: x' = m11·x + m21·y + dx.
    return QTransform(t.m11, t.m12, t.m21, t.m22, t.tX, t.tY);
}

QPainterPath qtPath(const BezierPath& path)
{
    QPainterPath result;
    result.setFillRule(Qt::WindingFill);
    for (const auto& element : path.elements()) {
        const auto& p = element.points;
        switch (element.kind) {
        case BezierPath::ElementKind::MoveTo:
            result.moveTo(p[0].x, p[0].y);
            break;
        case BezierPath::ElementKind::LineTo:
            result.lineTo(p[0].x, p[0].y);
            break;
        case BezierPath::ElementKind::CurveTo:
            result.cubicTo(p[1].x, p[1].y, p[2].x, p[2].y, p[0].x, p[0].y);
            break;
        case BezierPath::ElementKind::Close:
            result.closeSubpath();
            break;
        }
    }
    return result;
}

QLinearGradient qtGradient(const Gradient& gradient, Rect over, double angle)
{
    auto [start, end] = Gradient::endPointsIn(over, angle);
    QLinearGradient result(start.x, start.y, end.x, end.y);
    auto locations = gradient.locations();
    for (std::size_t i = 0; i < locations.size(); ++i)
        result.setColorAt(locations[i], qtColor(*gradient.colors()[i]));
    return result;
}

// Three box blurs in a row come close to a Gaussian; each runs along rows, then columns, over
// premultiplied pixels.
void blur(QImage& image, int radius)
{
    if (radius <= 0)
        return;
    int width = image.width(), height = image.height();
    std::vector<int> line;
    auto pass = [&](bool horizontal) {
        int length = horizontal ? width : height;
        int lines = horizontal ? height : width;
        line.assign(std::size_t(length) * 4, 0);
        for (int l = 0; l < lines; ++l) {
            auto pixel = [&](int i) -> QRgb& {
                return horizontal ? reinterpret_cast<QRgb*>(image.scanLine(l))[i] : reinterpret_cast<QRgb*>(image.scanLine(i))[l];
            };
            for (int i = 0; i < length; ++i) {
                QRgb c = pixel(i);
                line[std::size_t(i) * 4 + 0] = qAlpha(c);
                line[std::size_t(i) * 4 + 1] = qRed(c);
                line[std::size_t(i) * 4 + 2] = qGreen(c);
                line[std::size_t(i) * 4 + 3] = qBlue(c);
            }
            int sums[4] = {};
            int window = 2 * radius + 1;
            for (int i = -radius - 1; i < length; ++i) {
                int in = i + radius, out = i - radius - 1;
                for (int k = 0; k < 4; ++k) {
                    if (in >= 0 && in < length)
                        sums[k] += line[std::size_t(in) * 4 + k];
                    if (out >= 0)
                        sums[k] -= line[std::size_t(out) * 4 + k];
                }
                if (i >= 0)
                    pixel(i) = qRgba(sums[1] / window, sums[2] / window, sums[3] / window, sums[0] / window);
            }
        }
    };
    for (int round = 0; round < 3; ++round) {
        pass(true);
        pass(false);
    }
}

}

PainterContext::PainterContext(QPainter& painter, double height)
    : m_painter(painter)
    , m_flip(1, 0, 0, -1, 0, height)
{
}

QImage PainterContext::render(Size size, double scale, const std::function<void(GraphicsContext&)>& draw)
{
    QImage image(int(std::ceil(size.width * scale)), int(std::ceil(size.height * scale)), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(scale);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    PainterContext context(painter, size.height);
    CurrentScope scope(context);
    draw(context);
    return image;
}

QTransform PainterContext::toDevice() const
{
    return qtTransform(state().transform) * m_flip;
}

void PainterContext::setUp(QPainter& painter, const QTransform& base) const
{
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform | QPainter::TextAntialiasing);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.setOpacity(1);
    if (auto clip = state().clip) {
        painter.setTransform(m_flip * base);
        painter.setClipRect(QRectF(clip->minX(), clip->minY(), clip->width(), clip->height()));
    } else {
        painter.setClipping(false);
    }
    painter.setTransform(toDevice() * base);
}

void PainterContext::paint(const std::function<void(QPainter&, const QTransform& base)>& draw)
{
    const auto& shadow = state().shadow;
    if (!shadow) {
        m_painter.save();
        setUp(m_painter, QTransform());
        draw(m_painter, QTransform());
        m_painter.restore();
        return;
    }
    // The layer covers the part of the device that the clip lets show, widened by what the blur
    // and the offset bring in from outside it.
    auto* device = m_painter.device();
    double scale = device->devicePixelRatioF();
    QSize pixels = device->devType() == QInternal::Image ? static_cast<QImage*>(device)->size()
                                                         : QSize(int(std::ceil(device->width() * scale)), int(std::ceil(device->height() * scale)));
    QRect area(QPoint(0, 0), pixels);
    if (auto clip = state().clip) {
        double margin = (3 * shadow->blurRadius + std::abs(shadow->offset.width) + std::abs(shadow->offset.height)) * scale;
        QRectF shown = m_flip.mapRect(QRectF(clip->minX(), clip->minY(), clip->width(), clip->height()));
        area &= QRectF(shown.x() * scale, shown.y() * scale, shown.width() * scale, shown.height() * scale).adjusted(-margin, -margin, margin, margin).toAlignedRect();
    }
    if (area.isEmpty())
        return;
    QPointF topLeft(area.x() / scale, area.y() / scale);
    QTransform base = QTransform::fromTranslate(-topLeft.x(), -topLeft.y());
    QImage layer(area.size(), QImage::Format_ARGB32_Premultiplied);
    layer.setDevicePixelRatio(scale);
    layer.fill(Qt::transparent);
    {
        QPainter layerPainter(&layer);
        setUp(layerPainter, base);
        draw(layerPainter, base);
    }
    QImage cast = layer;
    {
        QPainter tint(&cast);
        tint.setCompositionMode(QPainter::CompositionMode_SourceIn);
        tint.fillRect(cast.rect(), qtColor(*shadow->effectiveColor()));
    }
    // The platform's blur radius spreads about twice the standard deviation.
    blur(cast, int(std::lround(shadow->blurRadius * scale / 2)));

    m_painter.save();
    setUp(m_painter, QTransform());
    m_painter.resetTransform();
    m_painter.drawImage(topLeft + QPointF(shadow->offset.width, -shadow->offset.height), cast);
    m_painter.drawImage(topLeft, layer);
    m_painter.restore();
}

void PainterContext::fillPath(const BezierPath& path)
{
    auto color = state().fillColor;
    if (!color || path.isEmpty())
        return;
    paint([&](QPainter& painter, const QTransform&) { painter.fillPath(qtPath(path), qtColor(*color)); });
}

void PainterContext::strokePath(const BezierPath& path)
{
    auto color = state().strokeColor;
    if (!color || path.isEmpty() || path.lineWidth() <= 0)
        return;
    paint([&](QPainter& painter, const QTransform&) {
        QPen pen(qtColor(*color), path.lineWidth(), Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
        painter.strokePath(qtPath(path), pen);
    });
}

void PainterContext::fillRect(Rect rect)
{
    auto color = state().fillColor;
    if (!color)
        return;
    paint([&](QPainter& painter, const QTransform&) { painter.fillRect(QRectF(rect.minX(), rect.minY(), rect.width(), rect.height()), qtColor(*color)); });
}

void PainterContext::drawGradient(const Gradient& gradient, Rect rect, double angle)
{
    paint([&](QPainter& painter, const QTransform&) {
        painter.fillRect(QRectF(rect.minX(), rect.minY(), rect.width(), rect.height()), QBrush(qtGradient(gradient, rect, angle)));
    });
}

void PainterContext::drawGradient(const Gradient& gradient, const BezierPath& path, double angle)
{
    if (path.isEmpty())
        return;
    paint([&](QPainter& painter, const QTransform&) { painter.fillPath(qtPath(path), QBrush(qtGradient(gradient, path.bounds(), angle))); });
}

const QImage& PainterContext::pixelsOf(const Image& image)
{
    auto key = image.path().string();
    auto it = m_images.find(key);
    if (it == m_images.end())
        it = m_images.emplace(key, QImage(QString::fromStdString(key)).convertToFormat(QImage::Format_ARGB32_Premultiplied)).first;
    return it->second;
}

void PainterContext::drawImage(const Image& image, Rect destination, Rect source, CompositingOperation operation, double fraction)
{
    const QImage& pixels = pixelsOf(image);
    if (pixels.isNull())
        return;
    // The source is in the image's points, y up from its bottom edge; pixels run down from the top.
    double pixelsPerPoint = image.size().width > 0 ? pixels.width() / image.size().width : 1;
    QRectF from = source == zeroRect()
        ? QRectF(pixels.rect())
        : QRectF(source.minX() * pixelsPerPoint, pixels.height() - source.maxY() * pixelsPerPoint, source.width() * pixelsPerPoint, source.height() * pixelsPerPoint);
    QRectF to = toDevice().mapRect(QRectF(destination.minX(), destination.minY(), destination.width(), destination.height()));
    paint([&](QPainter& painter, const QTransform& base) {
        painter.setTransform(base);
        painter.setOpacity(std::clamp(fraction, 0.0, 1.0));
        painter.setCompositionMode(operation == CompositingOperation::Copy ? QPainter::CompositionMode_Source : QPainter::CompositionMode_SourceOver);
        painter.drawImage(to, pixels, from);
    });
}

void PainterContext::drawText(const std::string& text, Point origin, const TextAttributes& attributes)
{
    const auto& t = state().transform;
    double scaleX = std::hypot(t.m11, t.m12), scaleY = std::hypot(t.m21, t.m22);
    Size box = attributes.font.sizeOfText(text);
    QRectF line = toDevice().mapRect(QRectF(origin.x, origin.y, box.width, box.height));
    QTransform glyphs;
    glyphs.translate(line.left(), line.top() + attributes.font.ascender() * scaleY);
    glyphs.scale(scaleX, scaleY);
    QColor color = attributes.foregroundColor ? qtColor(*attributes.foregroundColor) : QColor(Qt::black);
    paint([&](QPainter& painter, const QTransform& base) {
        painter.setTransform(glyphs * base);
        painter.setFont(QtFontMetrics::qtFont(attributes.font));
        painter.setPen(color);
        painter.drawText(QPointF(0, 0), QString::fromStdString(text));
    });
}

}
