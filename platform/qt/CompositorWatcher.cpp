#include <platform/qt/CompositorWatcher.h>
#include <platform/qt/X11Display.h>

#include <QByteArray>

#include <xcb/xcb.h>

namespace ns::qt {

CompositorWatcher::CompositorWatcher(_XDisplay* display, int screen, std::function<void()> changed)
    : m_eventType(watchCompositingManager(display, screen))
    , m_changed(std::move(changed))
{
}

bool CompositorWatcher::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*)
{
    if (!m_eventType || eventType != "xcb_generic_event_t")
        return false;
    auto* event = static_cast<const xcb_generic_event_t*>(message);
    // Any selection notice will do: the owner is read afresh, and Qt still gets the event.
    if ((event->response_type & 0x7F) == *m_eventType && m_changed)
        m_changed();
    return false;
}

}
