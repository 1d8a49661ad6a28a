#pragma once

#include <platform/foundation/InstanceLock.h>

#include <memory>
#include <string>

// One instance per user and display. The lock is taken before anything opens the settings file:
// only then may the store tidy its own leftover temporary files.
struct SingleInstance {
    // Whether another instance of the program holds the lock: this one should end at once.
    bool alreadyRunning = false;
    // Held for the process's life, listening for later starts (see runApplication); none when
    // running elsewhere, or when no lock could be made (the program then runs without one, which
    // the log says).
    std::unique_ptr<ns::InstanceLock> lock;
};

// The lock file's name for a bundle identifier and an X display name: ":0" and ":0.0" are one
// display (the screen number does not count).
std::string instanceLockName(const std::string& bundleIdentifier, const std::string& display);

// Takes the lock for the main bundle and $DISPLAY ($WAYLAND_DISPLAY without one) in the user's
// lock folder. When another instance holds it, logs one line and asks that one to reopen.
SingleInstance takeSingleInstanceLock();
