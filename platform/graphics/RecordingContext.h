#pragma once

#include <platform/graphics/GraphicsContext.h>

#include <string>
#include <vector>

namespace ns {

// A context that draws nothing and keeps every operation with the state in force, for tests that
// assert what was drawn, with what and in which order.
class RecordingContext final : public GraphicsContext {
public:
    enum class Kind { Save, Restore, Concat, Clip, FillPath, StrokePath, FillRect, GradientInRect, GradientInPath, Image, Text };

    struct Operation {
        Kind kind;
        // After the operation for Save, Restore, Concat and Clip; what a drawing is drawn with.
        GraphicsState state;
        // FillPath, StrokePath, GradientInPath.
        BezierPath path;
        // FillRect, GradientInRect, Clip; Image: the destination.
        Rect rect;
        // Concat.
        AffineTransform transform;
        GradientRef gradient;
        double angle = 0;
        ImageRef image;
        Rect sourceRect;
        CompositingOperation operation = CompositingOperation::SourceOver;
        double fraction = 1;
        std::string text;
        Point origin;
        TextAttributes attributes;
    };

    void saveGraphicsState() override;
    void restoreGraphicsState() override;
    void concat(const AffineTransform&) override;
    void clipToRect(Rect) override;

    void fillPath(const BezierPath&) override;
    void strokePath(const BezierPath&) override;
    void fillRect(Rect) override;
    void drawGradient(const Gradient&, Rect, double angle) override;
    void drawGradient(const Gradient&, const BezierPath&, double angle) override;
    void drawImage(const Image&, Rect destination, Rect source, CompositingOperation, double fraction) override;
    void drawText(const std::string& text, Point origin, const TextAttributes&) override;

    const std::vector<Operation>& operations() const { return m_operations; }
    // The operations that put something on the page, without the state changes.
    std::vector<Operation> drawings() const;
    // Every operation's kind, in order, for asserting sequences.
    std::vector<Kind> kinds() const;
    void clear() { m_operations.clear(); }

    static const char* nameOf(Kind);

private:
    Operation& record(Kind);
    std::vector<Operation> m_operations;
};

}
