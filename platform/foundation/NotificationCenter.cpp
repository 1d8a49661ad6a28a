/*
 * Delivers notifications to observers directly from post, before it returns. Entries stay in the
 * order of addObserver, and the token it gives is what removeObserver needs. The default and
 * workspace centres are separate objects, so an observer of one hears nothing from the other.
 */
#include <platform/foundation/NotificationCenter.h>
#include <platform/foundation/Object.h>

#include <algorithm>

namespace ns {

NotificationCenter& NotificationCenter::defaultCenter()
{
    static NotificationCenter center;
    return center;
}

NotificationCenter& NotificationCenter::workspaceCenter()
{
    static NotificationCenter center;
    return center;
}

NotificationCenter::Token NotificationCenter::addObserver(std::string name, const std::shared_ptr<Object>& sender, Handler handler)
{
    Token token = m_nextToken++;
    m_entries.push_back({ token, std::move(name), sender, sender != nullptr, std::make_shared<Handler>(std::move(handler)) });
    return token;
}

void NotificationCenter::removeObserver(Token token)
{
    std::erase_if(m_entries, [&](const Entry& e) { return e.token == token; });
}

void NotificationCenter::post(const std::string& name, const std::shared_ptr<Object>& object, Dictionary userInfo)
{
    Notification notification { name, object, std::move(userInfo) };
    // NOTE: handlers may add or remove observers while being told; a removed one is not called.
    auto snapshot = m_entries;
    for (auto& entry : snapshot) {
        if (!entry.name.empty() && entry.name != name)
            continue;
        if (entry.hasSender && entry.sender.lock() != object)
            continue;
        bool stillThere = std::any_of(m_entries.begin(), m_entries.end(), [&](const Entry& e) { return e.token == entry.token; });
        // The snapshot shares ownership of the handler, so one that removes its own observer stays
        // alive until it returns. Observers added meanwhile wait for the next post.
        if (stillThere)
            (*entry.handler)(notification);
    }
}

}
