#pragma once

#include <filesystem>
#include <string>

namespace ns {

// Starts the running program at login, or stops doing so, through the XDG autostart entry
// $XDG_CONFIG_HOME/autostart/<identifier>.desktop. Answers whether it succeeded: an entry that
// could not be written or removed is a failure, an entry already absent is not. An identifier that
// is not a plain file name is refused.
bool setLoginItemEnabled(const std::string& identifier, bool enabled);

std::filesystem::path loginItemPath(const std::string& identifier);

// What the desktop has done with the entry: desktops turn an autostart entry off by writing
// Hidden=true or X-GNOME-Autostart-enabled=false into it, or delete it. An entry that cannot be
// read counts as enabled.
enum class LoginItemState {
    Enabled,
    Disabled,
    Missing,
};
LoginItemState loginItemState(const std::string& identifier);

// The Exec= value of a desktop entry that runs `program` with no arguments: one quoted argument,
// escaped so that no character of the path can add an argument or a field code.
std::string desktopEntryExecValue(const std::string& program);

}
