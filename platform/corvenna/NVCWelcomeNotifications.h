#pragma once

// The names of the notices the framework posts about its welcome window, on the default centre.
struct NVCWelcomeNotificationNames {
    const char* didOpen;
    const char* didClose;
    const char* willShowNextPage;
    // User information: "enabled", a boolean.
    const char* didToggleRunAtLogin;
};

extern const NVCWelcomeNotificationNames NVCWelcomeNotifications;
