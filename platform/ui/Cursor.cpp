/*
 * Hands out one shared cursor per kind, each made on first request, and keeps the current one in a
 * function static that `set` replaces before it calls the backend.
 */
#include <platform/ui/Backend.h>
#include <platform/ui/Cursor.h>

namespace ns {

namespace {

CursorRef& current()
{
    static CursorRef cursor = Cursor::arrowCursor();
    return cursor;
}

}

CursorRef Cursor::arrowCursor()
{
    static const auto cursor = std::make_shared<const Cursor>(Kind::Arrow);
    return cursor;
}

CursorRef Cursor::pointingHandCursor()
{
    static const auto cursor = std::make_shared<const Cursor>(Kind::PointingHand);
    return cursor;
}

CursorRef Cursor::currentCursor()
{
    return current();
}

void Cursor::set() const
{
    // Needs a shared_ptr that already owns this object, as the two factories provide; a Cursor on
    // the stack would throw bad_weak_ptr here.
    auto self = std::static_pointer_cast<const Cursor>(shared_from_this());
    if (current() == self)
        return;
    current() = self;
    Backend::current().cursorDidChange(*this);
}

std::string Cursor::description() const
{
    return m_kind == Kind::Arrow ? "<Cursor: arrow>" : "<Cursor: pointing hand>";
}

}
