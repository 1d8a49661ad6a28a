// Preloaded beside libfaketime into the program under test: plays the kernel's part when the test
// sets the faked clock. A real clock's step makes every real-time timer armed with
// TFD_TIMER_CANCEL_ON_SET readable, and its next read fails with ECANCELED; libfaketime fakes the
// time the program reads but tells the kernel nothing. So this library watches the file that
// libfaketime reads the time from ($FAKETIME_TIMESTAMP_FILE), and when the test replaces it, makes
// each such timer readable and its next read fail as the kernel would. The program's own code runs
// as it does against a real step.

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include <dlfcn.h>
#include <pthread.h>
#include <sys/inotify.h>
#include <sys/timerfd.h>
#include <unistd.h>

namespace {

constexpr int kMostTimers = 8;

struct Timers {
    std::atomic<int> descriptor[kMostTimers];
    std::atomic<bool> cancelled[kMostTimers];
    Timers()
    {
        for (int i = 0; i < kMostTimers; ++i) {
            descriptor[i] = -1;
            cancelled[i] = false;
        }
    }
};

Timers& timers()
{
    static Timers all;
    return all;
}

using SetTime = int (*)(int, int, const itimerspec*, itimerspec*);
using Read = ssize_t (*)(int, void*, size_t);

SetTime nextSetTime()
{
    static auto next = reinterpret_cast<SetTime>(dlsym(RTLD_NEXT, "timerfd_settime"));
    return next;
}

Read nextRead()
{
    static auto next = reinterpret_cast<Read>(dlsym(RTLD_NEXT, "read"));
    return next;
}

void* watchTimestampFile(void*)
{
    const char* variable = std::getenv("FAKETIME_TIMESTAMP_FILE");
    if (!variable || !*variable)
        return nullptr;
    std::string file = variable;
    auto slash = file.rfind('/');
    std::string folder = slash == std::string::npos ? "." : file.substr(0, slash);
    std::string name = slash == std::string::npos ? file : file.substr(slash + 1);
    int watch = inotify_init1(IN_CLOEXEC);
    if (watch < 0 || inotify_add_watch(watch, folder.c_str(), IN_CLOSE_WRITE | IN_MOVED_TO) < 0)
        return nullptr;
    alignas(inotify_event) char buffer[4096];
    for (ssize_t count; (count = nextRead()(watch, buffer, sizeof buffer)) > 0 || errno == EINTR;) {
        bool stepped = false;
        for (ssize_t at = 0; at < count;) {
            auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            if (event->len > 0 && name == event->name)
                stepped = true;
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        }
        if (!stepped)
            continue;
        auto& all = timers();
        for (int i = 0; i < kMostTimers; ++i) {
            int descriptor = all.descriptor[i];
            if (descriptor < 0)
                continue;
            all.cancelled[i] = true;
            itimerspec now {};
            now.it_value.tv_nsec = 1;
            nextSetTime()(descriptor, 0, &now, nullptr);
        }
    }
    return nullptr;
}

void startWatching()
{
    pthread_t thread;
    if (pthread_create(&thread, nullptr, watchTimestampFile, nullptr) == 0)
        pthread_detach(thread);
}

}

extern "C" int timerfd_settime(int descriptor, int flags, const itimerspec* value, itimerspec* old)
{
    if (flags & TFD_TIMER_CANCEL_ON_SET) {
        static pthread_once_t once = PTHREAD_ONCE_INIT;
        pthread_once(&once, startWatching);
        auto& all = timers();
        bool known = false;
        for (int i = 0; i < kMostTimers && !known; ++i)
            known = all.descriptor[i] == descriptor;
        for (int i = 0; i < kMostTimers && !known; ++i) {
            int free = -1;
            known = all.descriptor[i].compare_exchange_strong(free, descriptor);
        }
    }
    return nextSetTime()(descriptor, flags, value, old);
}

extern "C" ssize_t read(int descriptor, void* buffer, size_t count)
{
    auto& all = timers();
    for (int i = 0; i < kMostTimers; ++i) {
        if (all.descriptor[i] == descriptor && all.cancelled[i].exchange(false)) {
            std::uint64_t expirations = 0;
            nextRead()(descriptor, &expirations, sizeof expirations);
            errno = ECANCELED;
            return -1;
        }
    }
    return nextRead()(descriptor, buffer, count);
}
