#pragma once

#include <QAbstractNativeEventFilter>

#include <functional>
#include <optional>

struct _XDisplay;

namespace ns::qt {

// Tells when the owner of the compositing manager's selection may have changed, from the XFixes
// notices among the X events that Qt reads; nothing is polled.
class CompositorWatcher final : public QAbstractNativeEventFilter {
public:
    CompositorWatcher(_XDisplay*, int screen, std::function<void()> changed);

    bool isWatching() const { return m_eventType.has_value(); }
    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

private:
    std::optional<int> m_eventType;
    std::function<void()> m_changed;
};

}
