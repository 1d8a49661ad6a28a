/*
 * Defines the notice names; the initialisers are positional, so their order must follow the
 * struct's fields.
 */
#include <platform/corvenna/NVCWelcomeNotifications.h>

const NVCWelcomeNotificationNames NVCWelcomeNotifications {
    "NVCWelcomeWindowDidOpenNotification",
    "NVCWelcomeWindowDidCloseNotification",
    "NVCWelcomeWindowWillShowNextPageNotification",
    "NVCWelcomeWindowDidToggleRunAtLoginNotification",
};
