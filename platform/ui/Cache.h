#pragma once

#include <map>
#include <memory>
#include <string>

namespace ns {

// Objects kept in memory under a name, for work that should run once per name (loading an image).
// It holds its objects strongly; it never evicts on its own here, as nothing it holds is large.
template<class T>
class Cache {
public:
    // None on a miss.
    std::shared_ptr<T> objectForKey(const std::string& key) const
    {
        auto it = m_objects.find(key);
        return it == m_objects.end() ? nullptr : it->second;
    }
    // None removes the entry.
    void setObject(std::shared_ptr<T> object, const std::string& key)
    {
        if (object)
            m_objects[key] = std::move(object);
        else
            m_objects.erase(key);
    }
    void removeObjectForKey(const std::string& key) { m_objects.erase(key); }
    void removeAllObjects() { m_objects.clear(); }
    std::size_t count() const { return m_objects.size(); }

private:
    std::map<std::string, std::shared_ptr<T>> m_objects;
};

}
