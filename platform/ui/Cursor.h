#pragma once

#include <platform/foundation/Object.h>

#include <memory>

namespace ns {

class Cursor;
using CursorRef = std::shared_ptr<const Cursor>;

// The pointer's shape. There is one cursor of each kind; `set` makes it the current cursor and
// tells the backend, which shows it on the desktop.
class Cursor final : public Object {
    NS_OBJECT(Cursor, Object)
public:
    enum class Kind { Arrow, PointingHand };

    static CursorRef arrowCursor();
    static CursorRef pointingHandCursor();
    // The arrow until another cursor is set.
    static CursorRef currentCursor();

    Kind kind() const { return m_kind; }
    void set() const;
    std::string description() const override;

    explicit Cursor(Kind kind) : m_kind(kind) { }

private:
    Kind m_kind;
};

}
