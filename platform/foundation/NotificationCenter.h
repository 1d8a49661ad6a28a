#pragma once

#include <platform/foundation/Value.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace ns {

class Object;

struct Notification {
    std::string name;
    std::shared_ptr<Object> object;
    Dictionary userInfo;
};

// Posts notifications synchronously to the observers of the name (and, when given, of the sender),
// in the order they were added.
class NotificationCenter {
public:
    using Token = std::uint64_t;
    using Handler = std::function<void(const Notification&)>;

    // The application's centre.
    static NotificationCenter& defaultCenter();
    // The workspace's own centre (sleep and wake).
    static NotificationCenter& workspaceCenter();

    // An empty name observes every notification; a sender limits it to that object's.
    Token addObserver(std::string name, const std::shared_ptr<Object>& sender, Handler);
    void removeObserver(Token);
    void post(const std::string& name, const std::shared_ptr<Object>& object = nullptr, Dictionary userInfo = {});

private:
    struct Entry {
        Token token;
        std::string name;
        std::weak_ptr<Object> sender;
        bool hasSender;
        std::shared_ptr<Handler> handler;
    };
    std::vector<Entry> m_entries;
    Token m_nextToken = 1;
};

}
