/*
 * Turns calls on a graphics context into a list of entries, each with its own copy of the graphics
 * state. State changes go to the base class first and are recorded after; drawings are only
 * recorded. The colour, shadow and alpha setters are not overridden, so they add no entry and show
 * in the state of the entries that follow. Clearing the list leaves the state stack as it is.
 */
#include <platform/graphics/RecordingContext.h>

namespace ns {

namespace {

// The shared object itself, or none for one not held by a shared pointer.
template<class T>
std::shared_ptr<const T> referenceTo(const T& object)
{
    // Sharing keeps a recorded gradient or image alive as long as its entry; an object on the
    // stack has no owner to share, so lock() gives null.
    return std::static_pointer_cast<const T>(object.weak_from_this().lock());
}

}

// The reference points into m_operations, so the caller must fill in its fields before the next
// record, which may move the entries.
RecordingContext::Operation& RecordingContext::record(Kind kind)
{
    Operation operation;
    operation.kind = kind;
    operation.state = state();
    m_operations.push_back(std::move(operation));
    return m_operations.back();
}

void RecordingContext::saveGraphicsState()
{
    GraphicsContext::saveGraphicsState();
    record(Kind::Save);
}

void RecordingContext::restoreGraphicsState()
{
    // A restore with nothing saved is ignored by the base yet still recorded.
    GraphicsContext::restoreGraphicsState();
    record(Kind::Restore);
}

void RecordingContext::concat(const AffineTransform& transform)
{
    GraphicsContext::concat(transform);
    record(Kind::Concat).transform = transform;
}

void RecordingContext::clipToRect(Rect rect)
{
    // clipToRoundedRect arrives here too, for its rectangle; its path is added afterwards and
    // shows from the next entry on.
    GraphicsContext::clipToRect(rect);
    record(Kind::Clip).rect = rect;
}

void RecordingContext::fillPath(const BezierPath& path)
{
    record(Kind::FillPath).path = path;
}

void RecordingContext::strokePath(const BezierPath& path)
{
    record(Kind::StrokePath).path = path;
}

void RecordingContext::fillRect(Rect rect)
{
    record(Kind::FillRect).rect = rect;
}

void RecordingContext::drawGradient(const Gradient& gradient, Rect rect, double angle)
{
    auto& operation = record(Kind::GradientInRect);
    operation.gradient = referenceTo(gradient);
    operation.rect = rect;
    operation.angle = angle;
}

void RecordingContext::drawGradient(const Gradient& gradient, const BezierPath& path, double angle)
{
    auto& operation = record(Kind::GradientInPath);
    operation.gradient = referenceTo(gradient);
    operation.path = path;
    operation.angle = angle;
}

void RecordingContext::drawImage(const Image& image, Rect destination, Rect source, CompositingOperation compositing, double fraction)
{
    auto& operation = record(Kind::Image);
    operation.image = referenceTo(image);
    operation.rect = destination;
    operation.sourceRect = source;
    operation.operation = compositing;
    operation.fraction = fraction;
}

void RecordingContext::drawText(const std::string& text, Point origin, const TextAttributes& attributes)
{
    auto& operation = record(Kind::Text);
    operation.text = text;
    operation.origin = origin;
    operation.attributes = attributes;
}

// The results are copies, so they outlast clear(). A new kind that only changes state must be
// added to this test, or it would count as a drawing.
std::vector<RecordingContext::Operation> RecordingContext::drawings() const
{
    std::vector<Operation> result;
    for (const auto& operation : m_operations)
        if (operation.kind != Kind::Save && operation.kind != Kind::Restore && operation.kind != Kind::Concat && operation.kind != Kind::Clip)
            result.push_back(operation);
    return result;
}

std::vector<RecordingContext::Kind> RecordingContext::kinds() const
{
    std::vector<Kind> result;
    for (const auto& operation : m_operations)
        result.push_back(operation.kind);
    return result;
}

const char* RecordingContext::nameOf(Kind kind)
{
    switch (kind) {
    case Kind::Save:
        return "Save";
    case Kind::Restore:
        return "Restore";
    case Kind::Concat:
        return "Concat";
    case Kind::Clip:
        return "Clip";
    case Kind::FillPath:
        return "FillPath";
    case Kind::StrokePath:
        return "StrokePath";
    case Kind::FillRect:
        return "FillRect";
    case Kind::GradientInRect:
        return "GradientInRect";
    case Kind::GradientInPath:
        return "GradientInPath";
    case Kind::Image:
        return "Image";
    case Kind::Text:
        return "Text";
    }
    // Reached only by a value outside the enumeration; with no default case, compilers can warn of
    // a kind left out.
    return "?";
}

}
