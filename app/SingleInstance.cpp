/*
 * Works out at start-up whether this process is the one instance for its user and display. The
 * lock file's name comes from the bundle identifier and the display; the lock is tried in the
 * user's folder and, when that folder is missing or not the user's, in a fallback folder. The
 * caller gets a held lock that listens for later starts, word that another instance runs, or an
 * empty result, with which the program runs unguarded.
 */
#include <app/SingleInstance.h>

#include <platform/foundation/Bundle.h>
#include <platform/foundation/Log.h>

#include <algorithm>
#include <cstdlib>
#include <optional>

namespace {

constexpr const char* kAlreadyRunning = "Dusk Warden is already running for this user on display %@: it is asked to show its window, and this start ends here";
constexpr const char* kNoLock = "Dusk Warden runs without its one-instance lock: %@";
constexpr const char* kNoReopenChannel = "A second start of Dusk Warden cannot bring this one forward: %@";
constexpr const char* kReopenNotAsked = "The running Dusk Warden could not be asked to show its window: %@";
constexpr const char* kFallbackIdentifier = "dusk-warden";
constexpr const char* kUsingFallback = "%@; Dusk Warden keeps its one-instance lock in %@ instead";

std::string displayName()
{
    for (const char* variable : { "DISPLAY", "WAYLAND_DISPLAY" }) {
        // A variable set to an empty string counts as unset, so the next one is tried.
        const char* value = std::getenv(variable);
        if (value && *value)
            return value;
    }
    return {};
}

}

std::string instanceLockName(const std::string& bundleIdentifier, const std::string& display)
{
    std::string name = display.empty() ? "none" : display;
    auto colon = name.rfind(':');
    // Searching from the last colon spares dots in a host name: "pc.lan:0.1" becomes "pc.lan:0",
    // while "wayland-0", with no colon, stays whole.
    auto dot = name.find('.', colon == std::string::npos ? 0 : colon);
    if (colon != std::string::npos && dot != std::string::npos)
        name.erase(dot);
    // A slash would make the name a path into another folder.
    std::replace(name.begin(), name.end(), '/', '_');
    return (bundleIdentifier.empty() ? kFallbackIdentifier : bundleIdentifier) + "-" + name + ".lock";
}

SingleInstance takeSingleInstanceLock()
{
    std::string display = displayName();
    std::string error;
    auto name = instanceLockName(ns::Bundle::mainBundle().bundleIdentifier(), display);
    auto folder = ns::InstanceLock::userFolder(error);
    std::optional<ns::InstanceLock::Result> taken;
    if (!folder.empty()) {
        taken = ns::InstanceLock::acquire(folder, name);
        // Only this refusal leads to the fallback; a lock held elsewhere stays in `taken` and is
        // answered below.
        if (auto* failure = std::get_if<ns::InstanceLock::Failure>(&*taken); failure && failure->refusal == ns::InstanceLock::Refusal::NotTheUsers) {
            error = failure->error;
            taken.reset();
        }
    }
    // NOTE: another user's folder or file is never used, and every start of this user's makes the
    // same choice, so the guard holds in the fallback too.
    std::string notUsed;
    if (!taken) {
        std::string fallbackError;
        auto fallback = ns::InstanceLock::fallbackFolder(folder, fallbackError);
        if (fallback.empty()) {
            ns::log(kNoLock, error + "; " + fallbackError);
            return {};
        }
        notUsed = error;
        folder = fallback;
        taken = ns::InstanceLock::acquire(folder, name);
    }
    auto& result = *taken;
    if (auto* lock = std::get_if<std::unique_ptr<ns::InstanceLock>>(&result)) {
        // Said by the holder only: a second start says nothing but that one runs already.
        if (!notUsed.empty())
            ns::log(kUsingFallback, notUsed, folder.string());
        // Failing to listen costs only the reopen request; the lock itself is kept.
        if (!(*lock)->listenForReopen(error))
            ns::log(kNoReopenChannel, error);
        return { false, std::move(*lock) };
    }
    auto& failure = std::get<ns::InstanceLock::Failure>(result);
    if (failure.refusal == ns::InstanceLock::Refusal::HeldElsewhere) {
        ns::log(kAlreadyRunning, display.empty() ? std::string("(none)") : display);
        // `folder` is by now the one the lock was tried in, so the request goes to the same place
        // as the holder's lock.
        if (!ns::InstanceLock::requestReopen(folder, name, error))
            ns::log(kReopenNotAsked, error);
        return { true, nullptr };
    }
    ns::log(kNoLock, failure.error);
    return {};
}
