#pragma once

namespace ns {

// Notices the platform posts. Screen changes, steps of the wall clock and changes of the system
// time zone go to the default centre, sleep and wake to the workspace's centre.
inline constexpr const char* ApplicationDidChangeScreenParametersNotification = "NSApplicationDidChangeScreenParametersNotification";
inline constexpr const char* WorkspaceWillSleepNotification = "NSWorkspaceWillSleepNotification";
inline constexpr const char* WorkspaceDidWakeNotification = "NSWorkspaceDidWakeNotification";
// The backend's tintUnavailableReason changed (default centre, no object).
inline constexpr const char* TintAvailabilityDidChangeNotification = "DWTintAvailabilityDidChangeNotification";
// The wall clock was set: it jumped forward or back (NTP at boot, a manual change).
inline constexpr const char* SystemClockDidChangeNotification = "NSSystemClockDidChangeNotification";
// Posted once the calendar is in the new zone (Calendar::systemTimeZoneDidChange).
inline constexpr const char* SystemTimeZoneDidChangeNotification = "NSSystemTimeZoneDidChangeNotification";

}
