#pragma once

// The names of the notices the framework posts about its welcome window, on the default centre
// (when and with what: NVCore.h).
struct NVCWelcomeNotificationNames {
    const char* didOpen;             // "NVCWelcomeWindowDidOpenNotification"
    const char* didClose;            // "NVCWelcomeWindowDidCloseNotification"
    const char* willShowNextPage;    // "NVCWelcomeWindowWillShowNextPageNotification"
    // User information: "enabled", a boolean.
    const char* didToggleRunAtLogin; // "NVCWelcomeWindowDidToggleRunAtLoginNotification"
};

extern const NVCWelcomeNotificationNames NVCWelcomeNotifications;
