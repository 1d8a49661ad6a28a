#pragma once

#include <platform/foundation/Object.h>

#include <memory>
#include <string>

namespace ns {

// The desktop as a whole, for what the program asks of it: opening web addresses. Its sleep and
// wake notices come through NotificationCenter::workspaceCenter().
class Workspace final : public Object {
    NS_OBJECT(Workspace, Object)
public:
    static std::shared_ptr<Workspace> sharedWorkspace();

    // Hands an absolute http or https address to the desktop's browser and answers true. Any other
    // text is one log line and nothing is opened.
    bool openURL(const std::string& address);
    // An absolute http or https address with a host, without spaces or control characters.
    static bool isWebAddress(const std::string& address);

    Workspace() = default;
};

}
