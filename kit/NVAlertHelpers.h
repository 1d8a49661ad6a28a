#pragma once

#include <platform/ui/Window.h>

#include <functional>
#include <memory>

namespace ns {
class Alert;
}

// Additions to alerts: shown as a sheet after a delay, with the answer handed to a callback, on the
// older systems (a did-end callback and one stored handler) as on the newer.
using NVAlertCompletionHandler = std::function<void(ns::ModalResponse)>;

// The delay counts in whole seconds (the fraction is dropped); the sheet never begins before the
// call returns.
void nv_beginSheetModalForWindow(const std::shared_ptr<ns::Alert>& alert, const std::shared_ptr<ns::Window>& window, double delay, NVAlertCompletionHandler completionHandler);
void nv_beginSheetModalForWindow(const std::shared_ptr<ns::Alert>& alert, const std::shared_ptr<ns::Window>& window, NVAlertCompletionHandler completionHandler);
// The older systems' did-end callback: calls the stored handler, if any, once.
void nv_alertDidEnd(ns::Alert& alert, ns::ModalResponse returnCode, const void* contextInfo);
