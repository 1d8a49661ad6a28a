/*
 * Puts the overlays back on top when another top-level window comes to cover them. Notices about
 * the root's children reach nativeEventFilter, which does no more than ask for a look. The look
 * runs later from the run loop, asks the server for stacking order and geometry, and calls the
 * raise callback if an overlay is covered. A look waits for server replies, so the pending flag
 * and the timer keep looks few, and the list of recent raises caps how often the callback runs.
 */
#include <platform/qt/OverlayStacking.h>

#include <platform/foundation/RunLoop.h>

#include <QByteArray>
#include <QTimer>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <optional>

namespace ns::qt {

namespace {

using namespace std::chrono_literals;

constexpr auto kRestackWindow = 1s;

struct Geometry {
    int x = 0, y = 0, width = 0, height = 0;
    // The comparisons are strict, so windows that merely touch do not overlap: one spanning x 0 to
    // 100 and one starting at 100 share no pixel.
    bool overlaps(const Geometry& o) const { return x < o.x + o.width && o.x < x + width && y < o.y + o.height && o.y < y + height; }
};

std::optional<Geometry> geometryOf(xcb_connection_t* connection, xcb_get_geometry_cookie_t cookie)
{
    auto* reply = xcb_get_geometry_reply(connection, cookie, nullptr);
    if (!reply)
        return std::nullopt;
    // X counts the border outside width and height, while x and y are its outer corner: a width of
    // 100 with a border of 2 covers 104 pixels.
    Geometry g { reply->x, reply->y, reply->width + 2 * reply->border_width, reply->height + 2 * reply->border_width };
    std::free(reply);
    return g;
}

}

OverlayStacking::OverlayStacking(xcb_connection_t* connection, int screen, std::function<std::vector<std::uint32_t>()> overlays, std::function<void()> raise)
    : m_connection(connection)
    , m_overlays(std::move(overlays))
    , m_raise(std::move(raise))
    , m_later(std::make_unique<QTimer>())
{
    auto roots = xcb_setup_roots_iterator(xcb_get_setup(m_connection));
    for (int i = 0; i < screen && roots.rem > 0; ++i)
        xcb_screen_next(&roots);
    // A screen number past the last one leaves m_root at 0, and listen then does nothing.
    if (roots.rem > 0)
        m_root = roots.data->root;
    m_later->setSingleShot(true);
    // The timer is also the connection's context and dies with this object, so the callback cannot
    // run on a destroyed one.
    QObject::connect(m_later.get(), &QTimer::timeout, m_later.get(), [this] { look(); });
}

OverlayStacking::~OverlayStacking()
{
    listen(false);
}

void OverlayStacking::overlaysDidChange()
{
    bool shown = !m_overlays().empty();
    // Listening starts before the look is queued, so a window mapped in between is either reported
    // or found by the look.
    listen(shown);
    if (shown)
        scheduleLook();
}

void OverlayStacking::overlayWillHide(std::uint32_t window)
{
    auto shown = m_overlays();
    // True for an empty list too. With A and B shown, hiding A leaves B, so listening goes on.
    if (std::ranges::all_of(shown, [window](std::uint32_t id) { return id == window; }))
        listen(false);
}

void OverlayStacking::listen(bool on)
{
    if (on == m_listening || !m_root)
        return;
    m_listening = on;
    if (on) {
        // NOTE: the root's event mask is per client and Qt's connection has one of its own on it:
        // only the substructure bit is ours. Qt sets its bits once, at its start.
        auto* attributes = xcb_get_window_attributes_reply(m_connection, xcb_get_window_attributes(m_connection, m_root), nullptr);
        if (!attributes)
            return;
        m_othersMask = attributes->your_event_mask & ~std::uint32_t(XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY);
        std::free(attributes);
    }
    if (!m_othersMask)
        return;
    // Leaving needs no round trip: at the end of a fade out it would wake the program once more.
    std::uint32_t mask = on ? *m_othersMask | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY : *m_othersMask;
    // The value replaces this client's whole mask on the root, so the other bits go along; without
    // them Qt would lose the root events it selected.
    xcb_change_window_attributes(m_connection, m_root, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(m_connection);
}

bool OverlayStacking::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*)
{
    if (!m_listening || eventType != "xcb_generic_event_t")
        return false;
    auto* event = static_cast<const xcb_generic_event_t*>(message);
    // The top bit marks an event sent with SendEvent. Left in, it would turn a map notice, 19,
    // into 0x93, which matches no case.
    switch (event->response_type & 0x7F) {
    case XCB_MAP_NOTIFY:
        if (reinterpret_cast<const xcb_map_notify_event_t*>(event)->event == m_root)
            scheduleLook();
        break;
    case XCB_CONFIGURE_NOTIFY:
        if (reinterpret_cast<const xcb_configure_notify_event_t*>(event)->event == m_root)
            scheduleLook();
        break;
    case XCB_CIRCULATE_NOTIFY:
        if (reinterpret_cast<const xcb_circulate_notify_event_t*>(event)->event == m_root)
            scheduleLook();
        break;
    default:
        break;
    }
    return false;
}

void OverlayStacking::scheduleLook()
{
    // A window manager's restack comes as several notices in one batch: they make one look.
    if (m_lookPending || m_later->isActive())
        return;
    m_lookPending = true;
    // The task can outlive this object, so it tests the weak pointer before it touches any member.
    RunLoop::main().async([this, alive = std::weak_ptr<bool>(m_alive)] {
        if (alive.expired())
            return;
        // Cleared before the look, so a request made from within it queues a new look instead of
        // being dropped.
        m_lookPending = false;
        look();
    });
}

void OverlayStacking::look()
{
    auto overlays = m_overlays();
    if (overlays.empty() || !somethingIsAbove(overlays))
        return;
    auto now = std::chrono::steady_clock::now();
    while (!m_recentRestacks.empty() && now - m_recentRestacks.front() >= kRestackWindow)
        m_recentRestacks.pop_front();
    if (m_recentRestacks.size() >= MaximumRestacksPerSecond) {
        // Someone keeps raising itself over the tint: look again once the oldest raise is a second old.
        auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(m_recentRestacks.front() + kRestackWindow - now);
        // With raises at 0, 0.1, 0.2 and 0.3 s, a fifth wanted at 0.4 s waits 600 ms. The cast
        // drops fractions, so a timer that fires slightly early finds the list still full and
        // waits again.
        m_later->start(static_cast<int>(std::max<long long>(1, wait.count())));
        return;
    }
    m_recentRestacks.push_back(now);
    m_raise();
    xcb_flush(m_connection);
}

bool OverlayStacking::somethingIsAbove(const std::vector<std::uint32_t>& overlays)
{
    auto* tree = xcb_query_tree_reply(m_connection, xcb_query_tree(m_connection, m_root), nullptr);
    if (!tree)
        return false;
    // Bottom to top: what lies above the lowest overlay is all that can cover one.
    auto* children = xcb_query_tree_children(tree);
    int count = xcb_query_tree_children_length(tree);
    // With children A, O1, B, O2, C and overlays O1 and O2, this collects B and C: B lies under O2
    // but may still cover O1.
    std::vector<std::uint32_t> above;
    bool seen = false;
    for (int i = 0; i < count; ++i) {
        bool overlay = std::find(overlays.begin(), overlays.end(), children[i]) != overlays.end();
        seen = seen || overlay;
        if (seen && !overlay)
            above.push_back(children[i]);
    }
    std::free(tree);
    if (!seen || above.empty())
        return false;

    // The requests go out before the first reply is read, which costs about one round trip instead
    // of one per window.
    std::vector<xcb_get_geometry_cookie_t> overlayGeometries;
    for (auto overlay : overlays)
        overlayGeometries.push_back(xcb_get_geometry(m_connection, overlay));
    std::vector<std::pair<xcb_get_window_attributes_cookie_t, xcb_get_geometry_cookie_t>> asked;
    for (auto window : above)
        asked.push_back({ xcb_get_window_attributes(m_connection, window), xcb_get_geometry(m_connection, window) });
    std::vector<Geometry> tinted;
    for (auto cookie : overlayGeometries) {
        if (auto g = geometryOf(m_connection, cookie))
            tinted.push_back(*g);
    }
    bool covered = false;
    for (auto [attributesCookie, geometryCookie] : asked) {
        // NOTE: every reply is taken, also after the answer is known: none may be left behind.
        auto* attributes = xcb_get_window_attributes_reply(m_connection, attributesCookie, nullptr);
        auto geometry = geometryOf(m_connection, geometryCookie);
        // Unmapped windows and input-only ones, which have no pixels, cover nothing. A window
        // destroyed in the meantime gives no reply and is passed over.
        bool shows = attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE && attributes->_class == XCB_WINDOW_CLASS_INPUT_OUTPUT;
        std::free(attributes);
        if (shows && geometry && std::any_of(tinted.begin(), tinted.end(), [&](const Geometry& t) { return t.overlaps(*geometry); }))
            covered = true;
    }
    return covered;
}

}
