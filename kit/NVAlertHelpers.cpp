#include <kit/NVAlertHelpers.h>

#include <platform/foundation/RunLoop.h>
#include <platform/foundation/System.h>
#include <platform/ui/Alert.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

constexpr std::int64_t kNanosecondsPerSecond = 1'000'000'000;
// Far beyond any wait that means something, and well inside what the nanosecond count can hold.
constexpr double kLongestDelay = 1e9;

// The older systems' one stored handler: a later sheet replaces it.
NVAlertCompletionHandler& storedHandler()
{
    static NVAlertCompletionHandler handler;
    return handler;
}

}

void nv_beginSheetModalForWindow(const std::shared_ptr<ns::Alert>& alert, const std::shared_ptr<ns::Window>& window, double delay, NVAlertCompletionHandler completionHandler)
{
    // NOTE: NaN and delays beyond the limit are clamped first: converting them would be undefined.
    auto wholeSeconds = std::isnan(delay) ? 0 : static_cast<std::int64_t>(std::clamp(delay, -kLongestDelay, kLongestDelay));
    ns::mainQueue().after(wholeSeconds * kNanosecondsPerSecond, [alert, window, completionHandler] {
        if (ns::System::instancesRespondToSelector("NSAlert", "beginSheetModalForWindow:completionHandler:")) {
            alert->beginSheetModalForWindow(window, completionHandler);
            return;
        }
        if (completionHandler)
            storedHandler() = completionHandler;
        alert->beginSheetModalForWindow(window, nv_alertDidEnd, nullptr);
    });
}

void nv_beginSheetModalForWindow(const std::shared_ptr<ns::Alert>& alert, const std::shared_ptr<ns::Window>& window, NVAlertCompletionHandler completionHandler)
{
    nv_beginSheetModalForWindow(alert, window, 0, std::move(completionHandler));
}

void nv_alertDidEnd(ns::Alert&, ns::ModalResponse returnCode, const void*)
{
    auto handler = std::exchange(storedHandler(), nullptr);
    if (handler)
        handler(returnCode);
}
