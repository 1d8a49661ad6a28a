/*
 * Keeps a process-wide table from class names to ClassInfo objects, guarded by a mutex; the
 * constructor enters each object and lookups by name read it.
 */
#include <platform/foundation/ClassInfo.h>

#include <map>
#include <mutex>

namespace ns {

namespace {

struct Registry {
    std::mutex mutex;
    std::map<std::string, const ClassInfo*> classes;
};

// Made at the first call, so a ClassInfo constructed during static initialisation finds it ready.
Registry& registry()
{
    static Registry instance;
    return instance;
}

}

ClassInfo::ClassInfo(std::string name, const ClassInfo* base, Factory factory)
    : m_name(std::move(name))
    , m_base(base)
    , m_factory(std::move(factory))
{
    registerClass(*this);
}

bool ClassInfo::isSubclassOf(const ClassInfo& other) const
{
    for (auto c = this; c; c = c->m_base) {
        if (c == &other)
            return true;
    }
    return false;
}

const ClassInfo* ClassInfo::named(const std::string& name)
{
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    auto it = r.classes.find(name);
    return it == r.classes.end() ? nullptr : it->second;
}

void ClassInfo::registerClass(const ClassInfo& info)
{
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    // Only the pointer is kept, so info must outlive later lookups; when the name is already
    // taken, the first class stays.
    r.classes.emplace(info.name(), &info);
}

}
