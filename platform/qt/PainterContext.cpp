/*
 * Carries out graphics context drawing with a QPainter, turning coordinates with y up into Qt's
 * with y down. Each drawing call reads what it needs from the current state and hands a small
 * function to paint, which prepares the painter through setUp and then runs it. With a shadow set,
 * paint runs the function on a separate layer instead, blurs a copy of the layer's alpha and puts
 * both on the target. Drawing functions receive the base transform because those that set their
 * own transform must still follow the layer's offset. The painter is held by reference and must
 * outlive the context.
 */
#include <platform/qt/PainterContext.h>
#include <platform/qt/QtFontMetrics.h>

#include <QImageReader>
#include <QLinearGradient>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace ns::qt {

QColor qtColor(const Color& color)
{
    // Components are cut to 0 to 1 first, so 1.2 gives a full channel.
    return QColor::fromRgbF(float(std::clamp(color.redComponent(), 0.0, 1.0)), float(std::clamp(color.greenComponent(), 0.0, 1.0)),
        float(std::clamp(color.blueComponent(), 0.0, 1.0)), float(std::clamp(color.alphaComponent(), 0.0, 1.0)));
}

// NOTE: with the format named and no detection, the reader takes Qt's own PNG reader at once;
// otherwise it loads every image-format plugin (and libjpeg) to ask each whether it reads the file.
QImage readPng(const std::string& path)
{
    QImageReader reader(QString::fromStdString(path), "png");
    reader.setAutoDetectImageFormat(false);
    // A file that cannot be read gives a null image, which stays null through the conversion;
    // drawImage tests for it.
    return reader.read().convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

namespace {

QTransform qtTransform(const AffineTransform& t)
{
    // Both map row vectors: x' = m11·x + m21·y + dx.
    return QTransform(t.m11, t.m12, t.m21, t.m22, t.tX, t.tY);
}

QPainterPath qtPath(const BezierPath& path)
{
    QPainterPath result;
    // Qt's default is the odd-even rule, which would leave a hole where two subpaths of the same
    // direction overlap.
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
            // The element keeps its end point first and the two control points after it, while Qt
            // wants the end point last.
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
    // Locations and colours are paired by index. The end points are in the same coordinates as the
    // shape, so the painter's transform moves both together.
    for (std::size_t i = 0; i < locations.size(); ++i)
        result.setColorAt(locations[i], qtColor(*gradient.colors()[i]));
    return result;
}

// Three box blurs in a row come close to a Gaussian. Each runs along the rows, then down the
// columns (row by row, with a running sum per column, so memory is read in order).
void blurAlpha(QImage& mask, int radius)
{
    if (radius <= 0 || mask.isNull())
        return;
    int width = mask.width(), height = mask.height();
    uchar* pixels = mask.bits();
    std::ptrdiff_t stride = mask.bytesPerLine();
    int window = 2 * radius + 1;
    // The sums must read values the pass has not yet overwritten, so each pass works from a copy.
    // The copy is packed, without the padding at the end of the image's rows.
    std::vector<uchar> source(std::size_t(width) * std::size_t(height));
    std::vector<int> sums;
    auto at = [&](int x, int y) { return source[std::size_t(y) * std::size_t(width) + std::size_t(x)]; };
    auto copySource = [&] {
        for (int y = 0; y < height; ++y)
            std::copy_n(pixels + y * stride, width, source.begin() + std::ptrdiff_t(y) * width);
    };
    for (int round = 0; round < 3; ++round) {
        copySource();
        for (int y = 0; y < height; ++y) {
            uchar* row = pixels + y * stride;
            int sum = 0;
            // Starting before the row fills the sum in time for the first pixel; pixels outside
            // count as 0. With radius 1 and the row 0, 90, 30, the sum is 90 at x = 0, then 120
            // and 120, which gives 30, 40, 40.
            for (int x = -radius - 1; x < width; ++x) {
                if (int in = x + radius; in >= 0 && in < width)
                    sum += at(in, y);
                if (int out = x - radius - 1; out >= 0)
                    sum -= at(out, y);
                if (x >= 0)
                    row[x] = uchar(sum / window);
            }
        }
        // The column pass has to read the result of the row pass, so the copy is taken anew.
        copySource();
        sums.assign(std::size_t(width), 0);
        for (int y = -radius - 1; y < height; ++y) {
            if (int in = y + radius; in >= 0 && in < height)
                for (int x = 0; x < width; ++x)
                    sums[std::size_t(x)] += at(x, in);
            if (int out = y - radius - 1; out >= 0)
                for (int x = 0; x < width; ++x)
                    sums[std::size_t(x)] -= at(x, out);
            if (y >= 0) {
                uchar* row = pixels + y * stride;
                for (int x = 0; x < width; ++x)
                    row[x] = uchar(sums[std::size_t(x)] / window);
            }
        }
    }
}

}

// The flip maps y to height - y: with a height of 100, a point at 10 lands at 90. A clip already
// on the painter belongs to the caller and may be narrowed but not replaced. Without one, a single
// save here, undone in the destructor, lets the drawing calls overwrite the painter's clip freely.
PainterContext::PainterContext(QPainter& painter, double height)
    : m_painter(painter)
    , m_flip(1, 0, 0, -1, 0, height)
    , m_cameClipped(painter.hasClipping())
{
    if (!m_cameClipped)
        m_painter.save();
}

PainterContext::~PainterContext()
{
    if (!m_cameClipped)
        m_painter.restore();
}

QImage PainterContext::render(Size size, double scale, const std::function<void(GraphicsContext&)>& draw)
{
    if (size.width <= 0 || size.height <= 0 || scale <= 0)
        return {};
    // Rounded up so that a partly covered last row or column is kept: 10.5 points at scale 1.5
    // need 16 pixels.
    QImage image(int(std::ceil(size.width * scale)), int(std::ceil(size.height * scale)), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(scale);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    // The height is in points, not pixels, because the image's device pixel ratio is applied after
    // the flip.
    PainterContext context(painter, size.height);
    CurrentScope scope(context);
    draw(context);
    return image;
}

QTransform PainterContext::toDevice() const
{
    // Qt applies the left factor first: the state's transform, then the flip.
    return qtTransform(state().transform) * m_flip;
}

void PainterContext::setUp(QPainter& painter, const QTransform& base, bool replaceClip) const
{
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform | QPainter::TextAntialiasing);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.setOpacity(state().alpha);
    if (auto clip = state().clip) {
        // The state's clip is in the context's untransformed coordinates, so it is set under the
        // flip alone; the drawing transform comes last. Setting that first would move the clip
        // along with it.
        painter.setTransform(m_flip * base);
        painter.setClipRect(QRectF(clip->minX(), clip->minY(), clip->width(), clip->height()), replaceClip ? Qt::ReplaceClip : Qt::IntersectClip);
    } else if (replaceClip) {
        // Drops the clip an earlier call left on the painter, which would otherwise cut this one
        // too.
        painter.setClipping(false);
    }
    for (auto& path : state().clipPaths) {
        painter.setTransform(m_flip * base);
        painter.setClipPath(qtPath(path), Qt::IntersectClip);
    }
    painter.setTransform(toDevice() * base);
}

void PainterContext::paint(const std::function<void(QPainter&, const QTransform& base)>& draw)
{
    const auto& shadow = state().shadow;
    // Nothing to restore here: the constructor saved the painter, and setUp replaces the clip on
    // each call.
    if (!shadow && !m_cameClipped) {
        setUp(m_painter, QTransform(), true);
        draw(m_painter, QTransform());
        return;
    }
    if (!shadow) {
        // Intersected clips can only shrink, so each call must undo its own or the next would
        // inherit it.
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
    // An image's size is already in pixels, and multiplying by a ratio of 2 would double it. Other
    // devices have theirs scaled, rounded up.
    QSize pixels = device->devType() == QInternal::Image ? static_cast<QImage*>(device)->size()
                                                         : QSize(int(std::ceil(device->width() * scale)), int(std::ceil(device->height() * scale)));
    QRect area(QPoint(0, 0), pixels);
    if (auto clip = state().clip) {
        // A blur radius of 10 with an offset of 0, -2 at scale 2 gives (30 + 0 + 2) * 2 = 64
        // pixels on each side.
        double margin = (3 * shadow->blurRadius + std::abs(shadow->offset.width) + std::abs(shadow->offset.height)) * scale;
        QRectF shown = m_flip.mapRect(QRectF(clip->minX(), clip->minY(), clip->width(), clip->height()));
        area &= QRectF(shown.x() * scale, shown.y() * scale, shown.width() * scale, shown.height() * scale).adjusted(-margin, -margin, margin, margin).toAlignedRect();
    }
    if (area.isEmpty())
        return;
    QPointF topLeft(area.x() / scale, area.y() / scale);
    // Moves the area's corner to the layer's origin, so the layer need not be as large as the
    // device.
    QTransform base = QTransform::fromTranslate(-topLeft.x(), -topLeft.y());
    QImage layer(area.size(), QImage::Format_ARGB32_Premultiplied);
    layer.setDevicePixelRatio(scale);
    layer.fill(Qt::transparent);
    {
        // The inner scope ends this painter before the layer's pixels are read below.
        QPainter layerPainter(&layer);
        setUp(layerPainter, base);
        // The layer and its shadow are combined at the state's opacity, once.
        layerPainter.setOpacity(1);
        draw(layerPainter, base);
    }
    // The platform's blur radius spreads about twice the standard deviation. A wide blur runs on a
    // smaller mask, scaled back up smoothly: the result is as soft, at a fraction of the work.
    double spread = std::max(0.0, shadow->blurRadius * scale / 2);
    // A radius of 20 at scale 2 gives a spread of 20 and a reduction of 10, so the mask is a tenth
    // of the size each way and is blurred with radius 2. With a spread below 4 the mask keeps its
    // full size.
    int reduction = std::max(1, int(spread / 2));
    QImage mask = layer.convertToFormat(QImage::Format_Alpha8);
    mask.setDevicePixelRatio(1);
    // At least one pixel is kept each way, since a thin layer could otherwise shrink to an empty
    // image.
    if (reduction > 1)
        mask = mask.scaled(std::max(1, mask.width() / reduction), std::max(1, mask.height() / reduction), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    blurAlpha(mask, int(std::lround(spread / reduction)));
    QImage cast(layer.size(), QImage::Format_ARGB32_Premultiplied);
    cast.fill(qtColor(*shadow->effectiveColor()));
    {
        QPainter shape(&cast);
        shape.setRenderHint(QPainter::SmoothPixmapTransform);
        // Keeps the shadow's colour in proportion to the mask's alpha, which turns the filled
        // rectangle into the blurred shape. Drawing the mask into the full rectangle also
        // stretches a reduced one back.
        shape.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        shape.drawImage(QRect(QPoint(0, 0), cast.size()), mask);
    }
    // Set after the mask is drawn, as that step measures in pixels; from here on the image is
    // placed in points.
    cast.setDevicePixelRatio(scale);

    m_painter.save();
    setUp(m_painter, QTransform(), !m_cameClipped);
    // The clip is already fixed on the device and stays. Positions are now in points from the top
    // left, with y down.
    m_painter.resetTransform();
    // The offset counts y upwards, so it is negated: -2 puts the shadow 2 points lower. The shadow
    // goes first, under the layer.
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
    // Qt draws a pen of width 0 as a one-pixel line, so such paths are left out here.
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
    // The gradient spans the bounds of the whole path, whatever part of it the clip shows.
    paint([&](QPainter& painter, const QTransform&) { painter.fillPath(qtPath(path), QBrush(qtGradient(gradient, path.bounds(), angle))); });
}

const QImage& PainterContext::pixelsOf(const Image& image)
{
    // The device's scale picks the file and the file's path is the key, so variants for different
    // scales are kept apart. A null image is stored as well, so a file that failed is not read
    // again.
    auto key = image.pathForScale(m_painter.device()->devicePixelRatioF()).string();
    auto it = m_images.find(key);
    if (it == m_images.end())
        it = m_images.emplace(key, readPng(key)).first;
    return it->second;
}

void PainterContext::drawImage(const Image& image, Rect destination, Rect source, CompositingOperation operation, double fraction)
{
    const QImage& pixels = pixelsOf(image);
    if (pixels.isNull())
        return;
    // The source is in the image's points, y up from its bottom edge; pixels run down from the top.
    double pixelsPerPoint = image.size().width > 0 ? pixels.width() / image.size().width : 1;
    // A zero source means the whole image. Otherwise, for 32 by 32 pixels shown as 16 points, a
    // source of 0, 0, 16, 8 gives y = 32 - 8 * 2 = 16 with height 16, the lower half.
    QRectF from = source == zeroRect()
        ? QRectF(pixels.rect())
        : QRectF(source.minX() * pixelsPerPoint, pixels.height() - source.maxY() * pixelsPerPoint, source.width() * pixelsPerPoint, source.height() * pixelsPerPoint);
    QRectF to = toDevice().mapRect(QRectF(destination.minX(), destination.minY(), destination.width(), destination.height()));
    paint([&](QPainter& painter, const QTransform& base) {
        // The target rectangle is already flipped and in device coordinates, so just the base
        // remains to be applied; keeping the flip would draw the image upside down.
        painter.setTransform(base);
        // Multiplied rather than set, so a state alpha of 0.5 and a fraction of 0.5 give 0.25. On
        // a shadow's layer the opacity is 1 here, and the state's alpha follows when the layer is
        // drawn.
        painter.setOpacity(painter.opacity() * std::clamp(fraction, 0.0, 1.0));
        painter.setCompositionMode(operation == CompositingOperation::Copy ? QPainter::CompositionMode_Source : QPainter::CompositionMode_SourceOver);
        painter.drawImage(to, pixels, from);
    });
}

void PainterContext::drawText(const std::string& text, Point origin, const TextAttributes& attributes)
{
    const auto& t = state().transform;
    // The lengths of the transformed axes carry no sign, so a flipped state scales the text
    // without mirroring it.
    double scaleX = std::hypot(t.m11, t.m12), scaleY = std::hypot(t.m21, t.m22);
    Size box = attributes.font.sizeOfText(text);
    QRectF line = toDevice().mapRect(QRectF(origin.x, origin.y, box.width, box.height));
    QTransform glyphs;
    // The box is mapped to the device first, so its top is the upper edge whichever way y runs.
    // The baseline lies one scaled ascender below: 24 for an ascender of 12 at scale 2. Scaling is
    // applied to the glyphs before the move, so they grow from the baseline's start.
    glyphs.translate(line.left(), line.top() + attributes.font.ascender() * scaleY);
    glyphs.scale(scaleX, scaleY);
    // Text without a colour of its own is black; the state's fill colour plays no part.
    QColor color = attributes.foregroundColor ? qtColor(*attributes.foregroundColor) : QColor(Qt::black);
    paint([&](QPainter& painter, const QTransform& base) {
        painter.setTransform(glyphs * base);
        painter.setFont(QtFontMetrics::qtFont(attributes.font));
        painter.setPen(color);
        painter.drawText(QPointF(0, 0), QString::fromStdString(text));
    });
}

}
