/*
 * Converts between Qt's input and window geometry and the ns side's, with pure functions that keep
 * no state. Resizing uses them in turn: resizeEdgesAt() finds the edges under the pointer,
 * cursorForEdges() picks their cursor, and resizedGeometry() works out the frame as the pointer
 * moves.
 */
#include <platform/qt/WindowInput.h>

#include <platform/ui/Cursor.h>
#include <platform/ui/Event.h>

#include <algorithm>
#include <cmath>

namespace ns::qt {

// With a ratio of 2 and a height of 100, (10.3, 20.7) falls on device pixel (20, 41), whose centre
// is (10.25, 20.75), giving (10.25, 79.25). A ratio of zero or less counts as 1.
Point nsPointInWindow(QPointF position, double windowHeight, double devicePixelRatio)
{
    double ratio = devicePixelRatio > 0 ? devicePixelRatio : 1;
    auto centre = [ratio](double v) { return (std::floor(v * ratio) + 0.5) / ratio; };
    return { centre(position.x()), windowHeight - centre(position.y()) };
}

unsigned nsModifierFlags(Qt::KeyboardModifiers modifiers)
{
    unsigned flags = 0;
    if (modifiers & Qt::ShiftModifier)
        flags |= EventModifierFlagShift;
    if (modifiers & Qt::ControlModifier)
        flags |= EventModifierFlagControl;
    if (modifiers & Qt::AltModifier)
        flags |= EventModifierFlagOption;
    if (modifiers & Qt::MetaModifier)
        flags |= EventModifierFlagCommand;
    return flags;
}

// In a 200 by 100 window with margin 4, (2, 97) gives left and bottom. Where a window is too small
// to keep the margins apart, left and top win.
Qt::Edges resizeEdgesAt(QPointF position, QSize size, double margin)
{
    Qt::Edges edges;
    if (position.x() < 0 || position.y() < 0 || position.x() >= size.width() || position.y() >= size.height())
        return edges;
    if (position.x() < margin)
        edges |= Qt::LeftEdge;
    else if (position.x() >= size.width() - margin)
        edges |= Qt::RightEdge;
    if (position.y() < margin)
        edges |= Qt::TopEdge;
    else if (position.y() >= size.height() - margin)
        edges |= Qt::BottomEdge;
    return edges;
}

Qt::CursorShape cursorForEdges(Qt::Edges edges, Qt::CursorShape inside)
{
    bool horizontal = edges & (Qt::LeftEdge | Qt::RightEdge);
    bool vertical = edges & (Qt::TopEdge | Qt::BottomEdge);
    if (horizontal && vertical) {
        // Top left and bottom right lie on the falling diagonal and share a cursor; the other two
        // corners share the rising one.
        bool falling = ((edges & Qt::LeftEdge) && (edges & Qt::TopEdge)) || ((edges & Qt::RightEdge) && (edges & Qt::BottomEdge));
        return falling ? Qt::SizeFDiagCursor : Qt::SizeBDiagCursor;
    }
    if (horizontal)
        return Qt::SizeHorCursor;
    if (vertical)
        return Qt::SizeVerCursor;
    return inside;
}

Qt::CursorShape cursorShape(const Cursor& cursor)
{
    return cursor.kind() == Cursor::Kind::PointingHand ? Qt::PointingHandCursor : Qt::ArrowCursor;
}

QPointF scrollDeltaInPoints(QPoint angle, QPoint pixels, int linesPerNotch)
{
    if (!pixels.isNull())
        return QPointF(pixels);
    // Half a notch (60) at 3 lines per notch gives 60 / 120 * 3 * 10 = 15 points.
    return QPointF(angle) / 120.0 * std::max(1, linesPerNotch) * LinePoints;
}

QRect resizedGeometry(const QRect& start, Qt::Edges edges, QPoint delta, QSize minimum)
{
    int left = start.left(), top = start.top();
    // Edges are kept as left + width because QRect::right() is one less. Dragging the left edge of
    // a 300 wide window at x 100 by 250 with minimum 120 stops at x 280, while the right edge
    // stays at 400.
    int right = left + start.width(), bottom = top + start.height();
    int minWidth = std::max(1, minimum.width()), minHeight = std::max(1, minimum.height());
    if (edges & Qt::LeftEdge)
        left = std::min(left + delta.x(), right - minWidth);
    else if (edges & Qt::RightEdge)
        right = std::max(right + delta.x(), left + minWidth);
    if (edges & Qt::TopEdge)
        top = std::min(top + delta.y(), bottom - minHeight);
    else if (edges & Qt::BottomEdge)
        bottom = std::max(bottom + delta.y(), top + minHeight);
    return QRect(left, top, right - left, bottom - top);
}

}
