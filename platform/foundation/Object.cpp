/*
 * Implements key-value observation for the reference types. A change needs two calls around it:
 * willChangeValueForKey before, to save the old value, and didChangeValueForKey after, to read the
 * new one and tell the observers. Both lists belong to the observed object, and observers are only
 * weakly held.
 */
#include <platform/foundation/Log.h>
#include <platform/foundation/Object.h>

#include <algorithm>

namespace ns {

Object::~Object() = default;

const ClassInfo& Object::staticClassInfo()
{
    static const ClassInfo info("Object", nullptr);
    return info;
}

std::string Object::description() const
{
    return format("<%@: %p>", { className(), static_cast<const void*>(this) });
}

Value Object::valueForKey(const std::string&) const
{
    return {};
}

void Object::addObserver(const std::shared_ptr<Object>& observer, const std::string& key, unsigned options, const void* context)
{
    if (!observer)
        return;
    m_observations.push_back({ observer, key, options, context });
}

void Object::removeObserver(const Object& observer, const std::string& key, const void* context)
{
    // Observations whose observer has gone are dropped here too, whatever their key.
    std::erase_if(m_observations, [&](const Observation& o) {
        auto strong = o.observer.lock();
        return !strong || (strong.get() == &observer && o.key == key && o.context == context);
    });
}

void Object::willChangeValueForKey(const std::string& key)
{
    bool wantsOld = std::any_of(m_observations.begin(), m_observations.end(), [&](const Observation& o) {
        return o.key == key && (o.options & KeyValueObservingOptionOld);
    });
    // An entry is pushed even when nobody wants the old value, so each didChangeValueForKey finds
    // its own partner.
    m_pendingOldValues.emplace_back(key, wantsOld ? valueForKey(key) : Value());
}

void Object::didChangeValueForKey(const std::string& key)
{
    Value oldValue;
    // The search runs from the back, so nested changes of the same key pair up innermost first.
    // Without a matching willChangeValueForKey the old value stays empty.
    auto pending = std::find_if(m_pendingOldValues.rbegin(), m_pendingOldValues.rend(), [&](auto& p) { return p.first == key; });
    if (pending != m_pendingOldValues.rend()) {
        oldValue = std::move(pending->second);
        // erase needs a forward iterator, and the base of the next reverse position points to this
        // same element.
        m_pendingOldValues.erase(std::next(pending).base());
    }

    // NOTE: observers may add or remove observations while being told, so work on a snapshot.
    auto snapshot = m_observations;
    bool sawExpired = false;
    for (auto& o : snapshot) {
        if (o.key != key)
            continue;
        auto observer = o.observer.lock();
        if (!observer) {
            sawExpired = true;
            continue;
        }
        KeyValueChange change;
        if (o.options & KeyValueObservingOptionNew)
            change.newValue = valueForKey(key);
        if (o.options & KeyValueObservingOptionOld)
            change.oldValue = oldValue;
        observer->observeValueForKeyPath(key, *this, change, o.context);
    }
    if (sawExpired)
        std::erase_if(m_observations, [](const Observation& o) { return o.observer.expired(); });
}

void Object::observeValueForKeyPath(const std::string&, Object&, const KeyValueChange&, const void*)
{
}

}
