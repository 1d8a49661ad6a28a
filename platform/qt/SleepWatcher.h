#pragma once

#include <QObject>
#include <QString>

#include <filesystem>
#include <memory>

class QSocketNotifier;
class QTimer;

namespace ns::qt {

// Turns logind's PrepareForSleep(bool) on the system bus into the workspace's will-sleep and
// did-wake notices. Only the signal from the owner of org.freedesktop.login1 counts. Without a
// system bus it says so once and waits for one: it connects as soon as the bus's socket appears
// in its folder (inotify), or tries once a minute where that folder cannot be watched. A lost
// connection counts as a wake, since the wake may be what was lost, and the watcher then waits
// for the bus again.
class SleepWatcher final : public QObject {
    Q_OBJECT
public:
    SleepWatcher();
    ~SleepWatcher() override;
    bool isWatching() const { return m_watching; }

private Q_SLOTS:
    void prepareForSleep(bool sleeping);
    void busDisconnected();

private:
    bool connectToBus();
    void waitForBus();
    void stopWatchingFolder();
    void socketFolderChanged();
    void post(bool sleeping);

    // The bus socket's file, when the system bus is a unix socket with a path.
    std::filesystem::path m_socket;
    QString m_connectionName;
    int m_connections = 0;
    bool m_watching = false;
    bool m_asleep = false;
    bool m_saidNoBus = false;
    int m_inotify = -1;
    std::unique_ptr<QSocketNotifier> m_folderNotifier;
    std::unique_ptr<QTimer> m_retry;
    std::unique_ptr<QTimer> m_retrySoon;
};

}
