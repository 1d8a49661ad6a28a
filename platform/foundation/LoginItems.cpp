/*
 * Writes, removes and reads the autostart entry that starts the program at login.
 * setLoginItemEnabled and loginItemState both check the identifier first and then build the same
 * path with loginItemPath, which does no check itself. Enabling composes the whole entry anew from
 * the bundle's data and the executable's path, so marks a desktop put into it are not carried
 * over. loginItemState reads such marks back and changes nothing.
 */
#include <platform/foundation/Bundle.h>
#include <platform/foundation/LoginItems.h>
#include <platform/foundation/UserDefaults.h>

#include <cerrno>
#include <fstream>
#include <system_error>
#include <unistd.h>

namespace ns {

namespace {

// The identifier becomes part of a path: a slash would lead out of the autostart folder, and a NUL
// would end the C string given to unlink early.
bool isPlainFileName(const std::string& name)
{
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos && name.find('\0') == std::string::npos;
}

// The escapes every string value of a desktop entry takes.
std::string escapeValue(const std::string& value)
{
    std::string out;
    for (char c : value) {
        switch (c) {
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\r':
            out += "\\r";
            break;
        default:
            out += c;
        }
    }
    // A reader drops blanks after the "=", so a leading one needs an escape. Only the first does:
    // the rest then follow a visible character.
    if (!out.empty() && out.front() == ' ')
        out.replace(0, 1, "\\s");
    return out;
}

}

std::filesystem::path loginItemPath(const std::string& identifier)
{
    return userConfigDirectory() / "autostart" / (identifier + ".desktop");
}

// For /opt/a$b% the loop gives "/opt/a\$b%%", quotes included, and escapeValue then doubles the
// backslash. A single % would start a field code.
std::string desktopEntryExecValue(const std::string& program)
{
    std::string quoted = "\"";
    for (char c : program) {
        if (c == '"' || c == '`' || c == '$' || c == '\\')
            quoted += '\\';
        if (c == '%')
            quoted += '%';
        quoted += c;
    }
    quoted += '"';
    // NOTE: a desktop undoes the general string escapes before it reads the quoting, so they are
    // applied last: a backslash in the path ends up as four.
    return escapeValue(quoted);
}

namespace {

// The program's icon in the desktop's icon theme is named after its bundle identifier.
std::string iconLine()
{
    auto identifier = Bundle::mainBundle().objectForInfoDictionaryKey("CFBundleIdentifier");
    return identifier.string() && !identifier.string()->empty() ? "Icon=" + escapeValue(*identifier.string()) + "\n" : std::string();
}

}

bool setLoginItemEnabled(const std::string& identifier, bool enabled)
{
    if (!isPlainFileName(identifier))
        return false;
    auto entry = loginItemPath(identifier);
    if (!enabled) {
        // A missing folder on the way means there is no entry either.
        if (::unlink(entry.c_str()) == 0 || errno == ENOENT || errno == ENOTDIR)
            return true;
        return false;
    }

    auto program = Bundle::executablePath();
    if (program.empty())
        return false;
    auto name = Bundle::mainBundle().objectForInfoDictionaryKey("CFBundleName");
    std::string contents = "[Desktop Entry]\n"
                           "Type=Application\n"
                           "Name="
        + escapeValue(name.string() && !name.string()->empty() ? *name.string() : program.filename().string()) + "\n"
        + "Exec=" + desktopEntryExecValue(program.string()) + "\n"
        + iconLine()
        + "X-GNOME-Autostart-enabled=true\n";
    // A result of writeFileAtomically that tests true counts as failure here.
    return !writeFileAtomically(entry, contents);
}

LoginItemState loginItemState(const std::string& identifier)
{
    if (!isPlainFileName(identifier))
        return LoginItemState::Missing;
    auto entry = loginItemPath(identifier);
    std::error_code error;
    // Only a certain absence counts as missing; when the check itself fails, the file is still
    // tried, and no lines read means Enabled.
    if (!std::filesystem::exists(entry, error) && !error)
        return LoginItemState::Missing;
    std::ifstream file(entry);
    auto trimmed = [](std::string text) {
        auto first = text.find_first_not_of(" \t");
        auto last = text.find_last_not_of(" \t\r");
        return first == std::string::npos ? std::string() : text.substr(first, last - first + 1);
    };
    bool inMainGroup = false;
    std::string line;
    while (std::getline(file, line)) {
        line = trimmed(line);
        if (line.starts_with("[")) {
            // Keys in other groups, such as an action's, do not count.
            inMainGroup = line == "[Desktop Entry]";
            continue;
        }
        auto equals = line.find('=');
        if (!inMainGroup || equals == std::string::npos)
            continue;
        auto key = trimmed(line.substr(0, equals));
        auto value = trimmed(line.substr(equals + 1));
        // The values are compared exactly, so Hidden=false leaves the entry enabled. One disabling
        // line settles it, whatever the others say.
        if ((key == "Hidden" && value == "true") || (key == "X-GNOME-Autostart-enabled" && value == "false"))
            return LoginItemState::Disabled;
    }
    return LoginItemState::Enabled;
}

}
