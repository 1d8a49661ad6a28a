/*
 * Holds the one backend in use and implements the headless one, which waits on the clock and keeps
 * its screens in a list. The screen changes alter the list before they post their notice, so an
 * observer that reads screens() sees the new state.
 */
#include <platform/foundation/Clock.h>
#include <platform/foundation/Immortal.h>
#include <platform/foundation/NotificationCenter.h>
#include <platform/foundation/Notifications.h>
#include <platform/foundation/SystemBackend.h>

#include <algorithm>

namespace ns {

namespace {

// NOTE: never destroyed, so that objects released during exit (windows held by other statics)
// can still tell the backend.
std::unique_ptr<SystemBackend>& installedBackend()
{
    static Immortal<std::unique_ptr<SystemBackend>> backend;
    return backend.value;
}

}

SystemBackend::~SystemBackend() = default;

SystemBackend& SystemBackend::current()
{
    auto& backend = installedBackend();
    // An installed backend is found here and kept; the headless one is made only while the slot is
    // empty.
    if (!backend)
        backend = std::make_unique<HeadlessSystemBackend>();
    return *backend;
}

void SystemBackend::install(std::unique_ptr<SystemBackend> backend)
{
    // A null argument leaves the backend in use. Replacing it destroys the old one, so a reference
    // from current() must not be kept across this call.
    if (backend)
        installedBackend() = std::move(backend);
}

HeadlessSystemBackend::HeadlessSystemBackend()
{
    // One ordinary screen until a test says otherwise.
    m_screens.push_back({ makeRect(0, 0, 1920, 1080), 1, { 0x9C7C, 0x0610, { { "en_US", "Headless Display" } } } });
}

void HeadlessSystemBackend::waitForEvents(std::optional<Date> deadline)
{
    Clock::current().waitUntil(deadline);
}

void HeadlessSystemBackend::attachScreen(ScreenRecord screen)
{
    m_screens.push_back(std::move(screen));
    NotificationCenter::defaultCenter().post(ApplicationDidChangeScreenParametersNotification);
}

bool HeadlessSystemBackend::detachScreen(std::uint32_t displayNumber)
{
    // A record without a display number does not match, since an empty optional differs from every
    // number.
    auto removed = std::erase_if(m_screens, [&](const ScreenRecord& s) { return s.displayNumber == displayNumber; });
    if (!removed)
        return false;
    NotificationCenter::defaultCenter().post(ApplicationDidChangeScreenParametersNotification);
    return true;
}

}
