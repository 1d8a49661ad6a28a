/*
 * Checks web addresses before they reach the desktop backend. openURL() asks isWebAddress() first:
 * an address that fails is logged and dropped, one that passes goes on unchanged.
 */
#include <platform/ui/Backend.h>
#include <platform/foundation/Log.h>
#include <platform/ui/Workspace.h>

#include <algorithm>
#include <cctype>

namespace ns {

namespace {

constexpr const char* kRefusedMessage = "Workspace: not opening \"%@\": only absolute http and https addresses are opened.";

// The prefix must be in lower case, since only the characters of text are folded.
bool startsWithNoCase(const std::string& text, const std::string& prefix)
{
    return text.size() >= prefix.size()
        && std::equal(prefix.begin(), prefix.end(), text.begin(), [](char expected, char c) { return std::tolower(static_cast<unsigned char>(c)) == expected; });
}

}

std::shared_ptr<Workspace> Workspace::sharedWorkspace()
{
    static const auto workspace = std::make_shared<Workspace>();
    return workspace;
}

bool Workspace::isWebAddress(const std::string& address)
{
    std::size_t rest;
    if (startsWithNoCase(address, "https://"))
        rest = 8;
    else if (startsWithNoCase(address, "http://"))
        rest = 7;
    else
        return false;
    bool clean = std::none_of(address.begin(), address.end(), [](char c) {
        // Without the cast, UTF-8 bytes above 0x7f could be negative chars and count as control
        // characters.
        auto byte = static_cast<unsigned char>(c);
        return byte <= 0x20 || byte == 0x7f;
    });
    std::size_t hostEnd = address.find_first_of("/?#", rest);
    std::string authority = address.substr(rest, hostEnd == std::string::npos ? std::string::npos : hostEnd - rest);
    // Drops user information up to the last '@' but keeps the port: "me@host:80" leaves "host:80".
    // An authority of ":80" has a port and no host, which the test of the first character refuses.
    std::string host = authority.substr(authority.find('@') == std::string::npos ? 0 : authority.rfind('@') + 1);
    return clean && !host.empty() && host.front() != ':';
}

bool Workspace::openURL(const std::string& address)
{
    if (!isWebAddress(address)) {
        // Control characters would break the log line: they show as '?'.
        std::string shown = address;
        std::replace_if(shown.begin(), shown.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7f; }, '?');
        log(kRefusedMessage, shown);
        return false;
    }
    Backend::current().openURL(address);
    return true;
}

}
