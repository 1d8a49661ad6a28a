#pragma once

#include <platform/Geometry.h>
#include <platform/graphics/AffineTransform.h>

namespace ns {

// Where drawing goes. The view tree draws through the current context: the display pass makes a
// context current, and each view's drawRect draws in its own coordinates (the pass concatenates the
// view's transform and clips to what it may draw). Implementations: a recording context for tests
// and a painter on the desktop.
class GraphicsContext {
public:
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

    // The graphics state: transform, clip, colours, line width, shadow. Saves nest.
    virtual void saveGraphicsState() = 0;
    virtual void restoreGraphicsState() = 0;
    // Prepends to the current transform: what is drawn next goes through `transform` first.
    virtual void concat(const AffineTransform& transform) = 0;
    // Intersects the clip with a rectangle in the current coordinates.
    virtual void clipToRect(Rect rect) = 0;
    virtual AffineTransform currentTransform() const = 0;
};

}
