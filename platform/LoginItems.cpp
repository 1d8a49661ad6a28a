#include <platform/Bundle.h>
#include <platform/LoginItems.h>
#include <platform/UserDefaults.h>

#include <cerrno>
#include <unistd.h>

namespace ns {

namespace {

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
    if (!out.empty() && out.front() == ' ')
        out.replace(0, 1, "\\s");
    return out;
}

}

std::filesystem::path loginItemPath(const std::string& identifier)
{
    return userConfigDirectory() / "autostart" / (identifier + ".desktop");
}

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
    return !writeFileAtomically(entry, contents);
}

}
