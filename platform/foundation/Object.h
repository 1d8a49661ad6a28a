#pragma once

#include <platform/foundation/ClassInfo.h>
#include <platform/foundation/Value.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace ns {

enum KeyValueObservingOptions : unsigned {
    KeyValueObservingOptionNew = 1,
    KeyValueObservingOptionOld = 2,
};

// What an observer is told of a change: the values asked for in the options.
struct KeyValueChange {
    Value newValue;
    Value oldValue;
};

// The base of every reference type: a class name, a description for log lines, and key-value
// observation. Observation is synchronous: didChangeValueForKey tells every observer of the key,
// in the order they were added, with the value valueForKey gives at that moment.
class Object : public std::enable_shared_from_this<Object> {
public:
    Object() = default;
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    virtual ~Object();

    static const ClassInfo& staticClassInfo();
    virtual const ClassInfo& classInfo() const { return staticClassInfo(); }
    const std::string& className() const { return classInfo().name(); }

    // "<ClassName: 0x...>" unless a class says more.
    virtual std::string description() const;

    // The value of a property by key, for observers; none for an unknown key.
    virtual Value valueForKey(const std::string& key) const;

    // The observer is held weakly: one that has gone away is skipped and forgotten.
    void addObserver(const std::shared_ptr<Object>& observer, const std::string& key, unsigned options, const void* context);
    void removeObserver(const Object& observer, const std::string& key, const void* context);
    void willChangeValueForKey(const std::string& key);
    void didChangeValueForKey(const std::string& key);

    // Called on the observer for every change of a key it observes, with the context it gave.
    virtual void observeValueForKeyPath(const std::string& key, Object& object, const KeyValueChange& change, const void* context);

private:
    struct Observation {
        std::weak_ptr<Object> observer;
        std::string key;
        unsigned options;
        const void* context;
    };
    std::vector<Observation> m_observations;
    std::vector<std::pair<std::string, Value>> m_pendingOldValues;
};

}
