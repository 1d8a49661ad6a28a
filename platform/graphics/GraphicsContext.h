#pragma once

#include <platform/graphics/Color.h>
#include <platform/foundation/Geometry.h>
#include <platform/graphics/AffineTransform.h>
#include <platform/graphics/BezierPath.h>
#include <platform/graphics/Gradient.h>
#include <platform/graphics/Image.h>
#include <platform/graphics/Shadow.h>
#include <platform/graphics/TextAttributes.h>

#include <optional>
#include <string>
#include <vector>

namespace ns {

// What a drawing operation is drawn with. The clip is kept in the context's base coordinates (those
// of the window or picture, y up) as a rectangle.
struct GraphicsState {
    AffineTransform transform;
    std::optional<Rect> clip;
    ColorRef fillColor;
    ColorRef strokeColor;
    std::optional<Shadow> shadow;
    // The opacity everything drawn is combined at (a faded view's), 0 to 1.
    double alpha = 1;
    // Further clips to these paths, in base coordinates.
    std::vector<BezierPath> clipPaths;
};

// Where drawing goes. The view tree draws through the current context: the display pass makes a
// context current, and each view's drawRect draws in its own coordinates (the pass concatenates the
// view's transform and clips to what it may draw). Implementations: a recording context for tests
// and a painter on the desktop.
class GraphicsContext {
public:
    GraphicsContext();
    virtual ~GraphicsContext();

    // The context drawing goes to now, or none outside a display pass.
    static GraphicsContext* current();

    // Makes a context current for its lifetime and restores the one before it.
    class CurrentScope {
    public:
        explicit CurrentScope(GraphicsContext&);
        ~CurrentScope();
        CurrentScope(const CurrentScope&) = delete;
        CurrentScope& operator=(const CurrentScope&) = delete;

    private:
        GraphicsContext* m_previous;
    };

    // The graphics state: transform, clip, colours, shadow. Saves nest; a restore without a save
    // is ignored.
    virtual void saveGraphicsState();
    virtual void restoreGraphicsState();
    // Prepends to the current transform: what is drawn next goes through `transform` first.
    virtual void concat(const AffineTransform& transform);
    // Intersects the clip with a rectangle in the current coordinates.
    virtual void clipToRect(Rect rect);
    // Also within a rounded rectangle (a layer's rounded corners): kept in the state; the painter
    // applies it, other contexts draw unclipped by it.
    void clipToRoundedRect(Rect rect, double radius);
    virtual AffineTransform currentTransform() const;

    // Black until set; none draws nothing.
    void setFillColor(ColorRef);
    void setStrokeColor(ColorRef);
    // Casts a shadow under everything drawn until the state that set it is restored.
    void setShadow(std::optional<Shadow>);
    // Clamped to 0 to 1.
    void setAlpha(double);
    const GraphicsState& state() const { return m_states.back(); }

    // The drawing operations. The base draws nothing, so a context that only follows the state (the
    // transforms of a display pass) need not draw.
    //
    // Fills with the fill colour (non-zero winding); strokes with the stroke colour at the path's
    // line width, centred on the outline.
    virtual void fillPath(const BezierPath&);
    virtual void strokePath(const BezierPath&);
    virtual void fillRect(Rect);
    // At `angle` degrees counter-clockwise from the x axis (Gradient::endPointsIn): in a rectangle,
    // or inside a path over the path's bounds.
    virtual void drawGradient(const Gradient&, Rect, double angle);
    virtual void drawGradient(const Gradient&, const BezierPath&, double angle);
    // The part `source` of the image (the zero rectangle: all of it) scaled into `destination`,
    // upright, combined by `operation` at opacity `fraction`.
    virtual void drawImage(const Image&, Rect destination, Rect source, CompositingOperation, double fraction);
    // One line of text, upright, whose line box (Font::sizeOfText) has its lowest corner at `origin`:
    // the bottom-left in y-up coordinates, the top-left in flipped ones.
    virtual void drawText(const std::string& text, Point origin, const TextAttributes&);

private:
    std::vector<GraphicsState> m_states;
};

}
