#include <platform/graphics/GraphicsContext.h>

namespace ns {

namespace {
// The context of the display pass under way; the run loop has one thread.
GraphicsContext* s_current = nullptr;
}

GraphicsContext::~GraphicsContext() = default;

GraphicsContext* GraphicsContext::current()
{
    return s_current;
}

GraphicsContext::CurrentScope::CurrentScope(GraphicsContext& context)
    : m_previous(s_current)
{
    s_current = &context;
}

GraphicsContext::CurrentScope::~CurrentScope()
{
    s_current = m_previous;
}

}
