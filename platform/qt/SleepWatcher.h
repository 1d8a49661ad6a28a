#pragma once

#include <QObject>

namespace ns::qt {

// Turns logind's PrepareForSleep(bool) on the system bus into the workspace's will-sleep and
// did-wake notices. Only the signal from the owner of org.freedesktop.login1 counts. Without a
// system bus it does nothing and says so once.
class SleepWatcher final : public QObject {
    Q_OBJECT
public:
    SleepWatcher();
    bool isWatching() const { return m_watching; }

private Q_SLOTS:
    void prepareForSleep(bool sleeping);

private:
    bool m_watching = false;
};

}
