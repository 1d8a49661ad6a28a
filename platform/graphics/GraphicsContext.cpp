/*
 * Keeps a stack of graphics states and a pointer to the context that drawing goes to. State
 * changes act on the top entry alone; a save copies it and a restore drops it, which brings back
 * transform, clips, colours, shadow and alpha together. Clips are converted to base coordinates as
 * they are set, so a later concat leaves them where they were. The drawing operations are empty,
 * for subclasses to override.
 */
#include <platform/graphics/GraphicsContext.h>

#include <algorithm>

namespace ns {

namespace {

// The context of the display pass under way; the run loop has one thread.
GraphicsContext* s_current = nullptr;

// The bounding rectangle of a rectangle's corners after a transform.
Rect mapped(const AffineTransform& transform, Rect rect)
{
    // All four corners are needed, since a rotation or a flip can make any of them the extreme
    // one.
    Point corners[] = {
        transform.apply({ rect.minX(), rect.minY() }),
        transform.apply({ rect.maxX(), rect.minY() }),
        transform.apply({ rect.minX(), rect.maxY() }),
        transform.apply({ rect.maxX(), rect.maxY() }),
    };
    double minX = corners[0].x, maxX = minX, minY = corners[0].y, maxY = minY;
    for (const auto& p : corners) {
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    }
    return makeRect(minX, minY, maxX - minX, maxY - minY);
}

Rect intersection(Rect a, Rect b)
{
    double minX = std::max(a.minX(), b.minX()), maxX = std::min(a.maxX(), b.maxX());
    double minY = std::max(a.minY(), b.minY()), maxY = std::min(a.maxY(), b.maxY());
    // No overlap gives an empty rectangle, not an absent clip, which would mean unclipped: 0 to 10
    // with 20 to 30 gives width 0 at 20, and further intersections stay empty.
    if (maxX <= minX || maxY <= minY)
        return makeRect(minX, minY, 0, 0);
    return makeRect(minX, minY, maxX - minX, maxY - minY);
}

}

// One state is there from the start and restoreGraphicsState never pops the last, so
// m_states.back() is always valid.
GraphicsContext::GraphicsContext()
    : m_states { GraphicsState { {}, std::nullopt, Color::calibratedWhite(0, 1), Color::calibratedWhite(0, 1), std::nullopt } }
{
}

GraphicsContext::~GraphicsContext() = default;

GraphicsContext* GraphicsContext::current()
{
    return s_current;
}

// Scopes must end in the reverse order of their making, or s_current would go back to the wrong
// context. The context must outlive its scope.
GraphicsContext::CurrentScope::CurrentScope(GraphicsContext& context)
    : m_previous(s_current)
{
    s_current = &context;
}

GraphicsContext::CurrentScope::~CurrentScope()
{
    s_current = m_previous;
}

void GraphicsContext::saveGraphicsState()
{
    m_states.push_back(m_states.back());
}

void GraphicsContext::restoreGraphicsState()
{
    if (m_states.size() > 1)
        m_states.pop_back();
}

void GraphicsContext::concat(const AffineTransform& transform)
{
    m_states.back().transform = m_states.back().transform.prepending(transform);
}

void GraphicsContext::clipToRect(Rect rect)
{
    // NOTE: exact for the translations and scalings the view tree uses; under a rotation the clip
    // is the rotated rectangle's bounds.
    auto& state = m_states.back();
    Rect base = mapped(state.transform, rect);
    state.clip = state.clip ? intersection(*state.clip, base) : base;
}

void GraphicsContext::clipToRoundedRect(Rect rect, double radius)
{
    // This virtual call lets an overriding context see the rectangle; the path then narrows the
    // clip, taken to base coordinates by the same transform.
    clipToRect(rect);
    auto path = BezierPath::roundedRect(rect, radius, radius);
    path.transform(m_states.back().transform);
    m_states.back().clipPaths.push_back(std::move(path));
}

AffineTransform GraphicsContext::currentTransform() const
{
    return m_states.back().transform;
}

void GraphicsContext::setFillColor(ColorRef color)
{
    m_states.back().fillColor = std::move(color);
}

void GraphicsContext::setStrokeColor(ColorRef color)
{
    m_states.back().strokeColor = std::move(color);
}

void GraphicsContext::setAlpha(double alpha)
{
    m_states.back().alpha = std::clamp(alpha, 0.0, 1.0);
}

void GraphicsContext::setShadow(std::optional<Shadow> shadow)
{
    m_states.back().shadow = std::move(shadow);
}

void GraphicsContext::fillPath(const BezierPath&) { }
void GraphicsContext::strokePath(const BezierPath&) { }
void GraphicsContext::fillRect(Rect) { }
void GraphicsContext::drawGradient(const Gradient&, Rect, double) { }
void GraphicsContext::drawGradient(const Gradient&, const BezierPath&, double) { }
void GraphicsContext::drawImage(const Image&, Rect, Rect, CompositingOperation, double) { }
void GraphicsContext::drawText(const std::string&, Point, const TextAttributes&) { }

}
