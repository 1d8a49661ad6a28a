#pragma once

#include <QAbstractNativeEventFilter>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <memory>
#include <vector>

class QTimer;
struct xcb_connection_t;

namespace ns::qt {

// Keeps the overlays above every other window on the X screen: our own menus, dialogs and
// windows, and windows of other programs mapped, raised or made full screen after the tint came
// up. While overlays are shown it listens to the root window's substructure (maps and restacks of
// its children, among the X events Qt reads); after each batch of such notices it looks whether a
// window that shows anything lies above an overlay it overlaps, and only then raises the overlays.
// At most a few raises a second, so another program that raises itself whenever it is covered
// meets no loop. Nothing is polled: with no window changing, nothing wakes.
class OverlayStacking final : public QAbstractNativeEventFilter {
public:
    // `overlays` answers the X windows of the overlays that are shown now; `raise` raises them.
    OverlayStacking(xcb_connection_t*, int screen, std::function<std::vector<std::uint32_t>()> overlays, std::function<void()> raise);
    ~OverlayStacking() override;

    // The overlays were shown, hidden or raised: listens while any is shown, and looks once.
    void overlaysDidChange();
    // `window` is about to be hidden: when it is the last one shown, stops listening first, so the
    // server does not tell us of our own unmap.
    void overlayWillHide(std::uint32_t window);

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

private:
    static constexpr std::size_t MaximumRestacksPerSecond = 4;

    void listen(bool);
    void scheduleLook();
    void look();
    bool somethingIsAbove(const std::vector<std::uint32_t>& overlays);

    xcb_connection_t* m_connection;
    std::uint32_t m_root = 0;
    std::function<std::vector<std::uint32_t>()> m_overlays;
    std::function<void()> m_raise;
    bool m_listening = false;
    // The root's event mask without our bit, as it was when we began to listen.
    std::optional<std::uint32_t> m_othersMask;
    bool m_lookPending = false;
    std::unique_ptr<QTimer> m_later;
    std::deque<std::chrono::steady_clock::time_point> m_recentRestacks;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

}
