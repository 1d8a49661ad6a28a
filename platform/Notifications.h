#pragma once

namespace ns {

// Notices the platform posts. Screen changes go to the default centre, sleep and wake to the
// workspace's centre.
inline constexpr const char* ApplicationDidChangeScreenParametersNotification = "NSApplicationDidChangeScreenParametersNotification";
inline constexpr const char* WorkspaceWillSleepNotification = "NSWorkspaceWillSleepNotification";
inline constexpr const char* WorkspaceDidWakeNotification = "NSWorkspaceDidWakeNotification";
// The backend's tintUnavailableReason changed (default centre, no object).
inline constexpr const char* TintAvailabilityDidChangeNotification = "NSTintAvailabilityDidChangeNotification";

}
