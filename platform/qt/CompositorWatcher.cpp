#include <platform/qt/CompositorWatcher.h>
#include <platform/qt/X11Display.h>

#include <platform/foundation/Log.h>

#include <QByteArray>
#include <QTimer>

#include <xcb/composite.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <string>

namespace ns::qt {

namespace {

using namespace std::chrono_literals;

constexpr auto kRecheckInterval = 10ms;
// How long a new owner of the selection is given to begin compositing.
constexpr auto kGiveUpAfter = 10s;

xcb_window_t rootOf(xcb_connection_t* connection, int screen)
{
    auto roots = xcb_setup_roots_iterator(xcb_get_setup(connection));
    for (int i = 0; i < screen && roots.rem > 0; ++i)
        xcb_screen_next(&roots);
    return roots.rem > 0 ? roots.data->root : xcb_window_t(XCB_WINDOW_NONE);
}

}

CompositorWatcher::CompositorWatcher(_XDisplay* display, xcb_connection_t* connection, int screen, std::function<void()> changed)
    : m_display(display)
    , m_connection(connection)
    , m_screen(screen)
    , m_eventType(watchCompositingManager(display, screen))
    , m_changed(std::move(changed))
    , m_recheck(std::make_unique<QTimer>())
{
    m_recheck->setInterval(kRecheckInterval);
    QObject::connect(m_recheck.get(), &QTimer::timeout, m_recheck.get(), [this] { recheck(); });
    if (m_connection) {
        std::string name = "_NET_WM_CM_S" + std::to_string(screen);
        auto atom = xcb_intern_atom(m_connection, false, static_cast<std::uint16_t>(name.size()), name.c_str());
        if (auto* reply = xcb_intern_atom_reply(m_connection, atom, nullptr)) {
            m_selection = reply->atom;
            std::free(reply);
        }
        auto cookie = xcb_composite_query_version(m_connection, XCB_COMPOSITE_MAJOR_VERSION, XCB_COMPOSITE_MINOR_VERSION);
        if (auto* reply = xcb_composite_query_version_reply(m_connection, cookie, nullptr)) {
            m_hasComposite = true;
            std::free(reply);
        }
    }
}

CompositorWatcher::~CompositorWatcher() = default;

bool CompositorWatcher::isCompositing()
{
    if (m_selection == XCB_ATOM_NONE)
        return hasCompositingManager(m_display, m_screen);
    std::uint32_t owner = selectionOwner();
    if (owner == XCB_WINDOW_NONE || owner != m_pendingOwner) {
        m_recheck->stop();
        m_giveUpAt.reset();
        m_pendingOwner = owner;
    }
    if (owner == XCB_WINDOW_NONE)
        return false;
    if (owner == m_confirmedOwner)
        return true;
    if (redirectsSubwindows()) {
        m_recheck->stop();
        m_confirmedOwner = owner;
        return true;
    }
    if (!m_giveUpAt)
        m_giveUpAt = std::chrono::steady_clock::now() + kGiveUpAfter;
    if (!m_recheck->isActive())
        m_recheck->start();
    return false;
}

void CompositorWatcher::recheck()
{
    // A manager that has owned its selection this long is no longer starting: it may simply not
    // redirect while nothing translucent is up (a full-screen window unredirected), and it does
    // once an overlay appears.
    if (m_giveUpAt && std::chrono::steady_clock::now() >= *m_giveUpAt)
        m_confirmedOwner = m_pendingOwner;
    if (isCompositing() && m_changed)
        m_changed();
}

std::uint32_t CompositorWatcher::selectionOwner() const
{
    auto* reply = xcb_get_selection_owner_reply(m_connection, xcb_get_selection_owner(m_connection, m_selection), nullptr);
    std::uint32_t owner = reply ? reply->owner : std::uint32_t(XCB_WINDOW_NONE);
    std::free(reply);
    return owner;
}

// NOTE: a probe that changes nothing on screen: a redirected window has a pixmap one may name, an
// unredirected one answers BadMatch. A 1x1 window off the screen, mapped for the question only,
// is redirected exactly when the manager redirects the root's subwindows. (Redirecting them
// ourselves to see BadAccess would race the manager's own redirect and could make it give up.)
bool CompositorWatcher::redirectsSubwindows() const
{
    if (!m_hasComposite)
        return true;
    xcb_window_t root = rootOf(m_connection, m_screen);
    if (root == XCB_WINDOW_NONE)
        return true;
    xcb_window_t probe = xcb_generate_id(m_connection);
    const std::uint32_t overrideRedirect = 1;
    xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, probe, root, -10, -10, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
        XCB_COPY_FROM_PARENT, XCB_CW_OVERRIDE_REDIRECT, &overrideRedirect);
    xcb_map_window(m_connection, probe);
    xcb_pixmap_t pixmap = xcb_generate_id(m_connection);
    auto* error = xcb_request_check(m_connection, xcb_composite_name_window_pixmap_checked(m_connection, probe, pixmap));
    bool redirected = !error;
    std::free(error);
    if (redirected)
        xcb_free_pixmap(m_connection, pixmap);
    xcb_destroy_window(m_connection, probe);
    xcb_flush(m_connection);
    return redirected;
}

bool CompositorWatcher::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*)
{
    if (!m_eventType || eventType != "xcb_generic_event_t")
        return false;
    auto* event = static_cast<const xcb_generic_event_t*>(message);
    // Any selection notice will do: the owner is read afresh, and Qt still gets the event.
    if ((event->response_type & 0x7F) == *m_eventType) {
        // NOTE: a manager started again may own through a window of the same id: what was seen
        // of the owner before counts no more.
        m_confirmedOwner = XCB_WINDOW_NONE;
        m_pendingOwner = XCB_WINDOW_NONE;
        if (m_changed)
            m_changed();
    }
    return false;
}

}
