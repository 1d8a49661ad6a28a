#pragma once

#include <platform/graphics/GraphicsContext.h>

#include <QImage>
#include <QPainter>
#include <QTransform>

#include <functional>
#include <map>
#include <string>

namespace ns::qt {

// The colour as Qt's RGB, each component clamped to 0...1.
QColor qtColor(const Color&);

// The PNG file's pixels, premultiplied; a null image when it cannot be read. Every image of the
// program is a PNG file (ns::Image reads only those).
QImage readPng(const std::string& path);

// The graphics context on a QPainter: antialiased, at the paint device's pixel ratio. Its base
// coordinates are the device's in points with the origin at the bottom left, y up.
class PainterContext final : public GraphicsContext {
public:
    // `height` is the device's height in points. Each operation replaces the painter's transform
    // and keeps the clip it came with (the part of a window being repainted), within which the
    // context's own clip applies.
    PainterContext(QPainter&, double height);
    ~PainterContext() override;
    PainterContext(const PainterContext&) = delete;
    PainterContext& operator=(const PainterContext&) = delete;

    // A transparent picture `size` points large at `scale` pixels a point, drawn by `draw` with
    // this context current.
    static QImage render(Size size, double scale, const std::function<void(GraphicsContext&)>& draw);

    void fillPath(const BezierPath&) override;
    void strokePath(const BezierPath&) override;
    void fillRect(Rect) override;
    void drawGradient(const Gradient&, Rect, double angle) override;
    void drawGradient(const Gradient&, const BezierPath&, double angle) override;
    void drawImage(const Image&, Rect destination, Rect source, CompositingOperation, double fraction) override;
    void drawText(const std::string& text, Point origin, const TextAttributes&) override;

private:
    // Runs `draw` on a painter set up with the state's transform and clip; with a shadow, draws into
    // a layer first and lays the layer's blurred shadow under it. `base` maps the device's logical
    // coordinates to the painter's: what `draw` draws upright it draws through `base` alone.
    void paint(const std::function<void(QPainter&, const QTransform& base)>& draw);
    // `replaceClip`: the state's clip replaces the painter's (which came with none).
    void setUp(QPainter&, const QTransform& base, bool replaceClip = false) const;
    // From the current coordinates to the device's logical ones (y down).
    QTransform toDevice() const;
    const QImage& pixelsOf(const Image&);

    QPainter& m_painter;
    QTransform m_flip;
    // NOTE: a painter that came with no clip is saved once, and each operation sets the whole
    // state on it: saving and restoring it around each operation costs more than the operation.
    bool m_cameClipped;
    std::map<std::string, QImage> m_images;
};

}
