#pragma once

#include <platform/foundation/Geometry.h>

#include <QPointF>
#include <QRect>

namespace ns {
class Cursor;
}

namespace ns::qt {

// A position in a Qt window (points from its top left, y down) as a point of the ns window (from
// its bottom left, y up): the centre of the device pixel it falls on, so that the view drawn on
// that pixel is the one hit, whichever way its superview is flipped.
Point nsPointInWindow(QPointF position, double windowHeight, double devicePixelRatio);

// The ns modifier flags of Qt's: Alt is Option, Meta (the Super key) is Command.
unsigned nsModifierFlags(Qt::KeyboardModifiers);

// The edges a press at `position` grabs in a window of `size`: those within `margin` of it (two at
// a corner), none inside.
Qt::Edges resizeEdgesAt(QPointF position, QSize size, double margin);

// The cursor that shows which edges a press there would drag; `inside` away from the edges.
Qt::CursorShape cursorForEdges(Qt::Edges, Qt::CursorShape inside = Qt::ArrowCursor);

// The pointer shape of an ns cursor.
Qt::CursorShape cursorShape(const Cursor&);

// A wheel's turn as ns scrolling deltas in points, positive towards the top (and the left) of
// the document: a touchpad's pixels as they are, a wheel's notch (120 in `angle`) as
// `linesPerNotch` lines of LinePoints.
QPointF scrollDeltaInPoints(QPoint angle, QPoint pixels, int linesPerNotch);
inline constexpr double LinePoints = 10;

// Where a window dragged by `edges` lies after the pointer moved by `delta` since the press, when
// the desktop cannot resize it: the edges not dragged stay put, and the size stays at least
// `minimum`.
QRect resizedGeometry(const QRect& start, Qt::Edges, QPoint delta, QSize minimum);

}
