#pragma once

#include <QAbstractNativeEventFilter>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

class QTimer;
struct _XDisplay;
struct xcb_connection_t;

namespace ns::qt {

// Tells whether a compositing manager blends the X screen, and when that may have changed: from
// the XFixes notices on its selection among the X events that Qt reads. Owning the selection is not
// enough: a manager owns it a while before it redirects the windows, and until then a translucent
// window shows as solid colour. Only during that while is anything looked at again (briefly, and
// for a bounded time); otherwise nothing is polled.
class CompositorWatcher final : public QAbstractNativeEventFilter {
public:
    CompositorWatcher(_XDisplay*, xcb_connection_t*, int screen, std::function<void()> changed);
    ~CompositorWatcher() override;

    bool isWatching() const { return m_eventType.has_value(); }

    // Looks afresh: a manager owns the selection and, for an owner not seen compositing before, the
    // root's subwindows are redirected. While a new owner does not redirect yet, looks again every
    // few milliseconds and calls `changed` once it does (or, after a while, trusts it all the same).
    bool isCompositing();

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

private:
    bool redirectsSubwindows() const;
    std::uint32_t selectionOwner() const;
    void recheck();

    _XDisplay* m_display;
    xcb_connection_t* m_connection;
    int m_screen;
    std::optional<int> m_eventType;
    bool m_hasComposite = false;
    std::function<void()> m_changed;
    std::unique_ptr<QTimer> m_recheck;
    std::uint32_t m_selection = 0;
    // The owner being waited for, and the last owner seen compositing: it is trusted while it owns.
    std::uint32_t m_pendingOwner = 0;
    std::uint32_t m_confirmedOwner = 0;
    std::optional<std::chrono::steady_clock::time_point> m_giveUpAt;
};

}
