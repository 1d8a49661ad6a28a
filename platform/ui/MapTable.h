#pragma once

#include <platform/graphics/Color.h>
#include <platform/foundation/Object.h>

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

namespace ns {

// How a map table holds its keys or values. Strong memory with object personality (0) holds them
// strongly and tells keys apart as objects; copy-in stores a copy of every value given.
enum MapTableOptions : unsigned {
    MapTableStrongMemory = 0,
    MapTableCopyIn = 0x10000,
};

// A copy of a colour (what a copy-in map table stores): a new colour of the same space and components.
inline std::shared_ptr<const Color> copyColor(const Color& color)
{
    return std::make_shared<const Color>(color.colorSpace(), color.components());
}

class MapTableBase : public Object {
    NS_OBJECT(MapTable, Object)
};

// A map from objects to objects, kept in the order the keys were first stored.
template <class Key, class Value>
class MapTable final : public MapTableBase {
public:
    using KeyRef = std::shared_ptr<Key>;
    using ValueRef = std::shared_ptr<const Value>;

    static std::shared_ptr<MapTable> mapTableWithKeyOptions(unsigned keyOptions, unsigned valueOptions)
    {
        return std::make_shared<MapTable>(keyOptions, valueOptions);
    }

    MapTable(unsigned keyOptions, unsigned valueOptions)
        : m_keyOptions(keyOptions)
        , m_valueOptions(valueOptions)
    {
    }

    unsigned keyOptions() const { return m_keyOptions; }
    unsigned valueOptions() const { return m_valueOptions; }
    std::size_t count() const { return m_entries.size(); }

    ValueRef objectForKey(const KeyRef& key) const
    {
        auto it = find(key);
        return it == m_entries.end() ? nullptr : it->second;
    }

    // A none value removes the key, as the platform's map table does with nil.
    void setObject(const ValueRef& value, const KeyRef& key)
    {
        if (!key)
            return;
        if (!value) {
            removeObjectForKey(key);
            return;
        }
        ValueRef stored = (m_valueOptions & MapTableCopyIn) ? copyColor(*value) : value;
        auto it = find(key);
        if (it != m_entries.end())
            it->second = std::move(stored);
        else
            m_entries.emplace_back(key, std::move(stored));
    }

    void removeObjectForKey(const KeyRef& key)
    {
        auto it = find(key);
        if (it != m_entries.end())
            m_entries.erase(it);
    }

    std::vector<KeyRef> keys() const
    {
        std::vector<KeyRef> keys;
        for (auto& entry : m_entries)
            keys.push_back(entry.first);
        return keys;
    }

private:
    using Entries = std::vector<std::pair<KeyRef, ValueRef>>;
    typename Entries::const_iterator find(const KeyRef& key) const
    {
        return std::find_if(m_entries.begin(), m_entries.end(), [&](auto& entry) { return entry.first == key; });
    }
    typename Entries::iterator find(const KeyRef& key)
    {
        return std::find_if(m_entries.begin(), m_entries.end(), [&](auto& entry) { return entry.first == key; });
    }

    unsigned m_keyOptions;
    unsigned m_valueOptions;
    Entries m_entries;
};

}
