#pragma once

#include <platform/foundation/Date.h>
#include <platform/foundation/Object.h>
#include <platform/foundation/Value.h>

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace ns {
class UserDefaults;
}

// A typed settings object over the standard user-defaults domain. Each setting is a property whose
// name is its key; XS_SETTING declares its getter and setter in one line. The setters announce the
// change to key-value observers around the write; the getters read the store every time.
class XSSettingsStore : public ns::Object {
    NS_OBJECT(XSSettingsStore, ns::Object)
public:
    // The one instance of T, made on first use under a lock; T registers its defaults then.
    template<class T>
    static std::shared_ptr<T> instanceOf()
    {
        std::lock_guard lock(instanceLock());
        auto& slot = instanceSlot(T::staticClassInfo().name());
        if (!slot) {
            auto instance = std::make_shared<T>();
            slot = instance;
            instance->prepare();
        }
        return std::static_pointer_cast<T>(slot);
    }

    ns::UserDefaults& store() const;
    ns::Value valueForKey(const std::string& key) const override;

    // What the typed accessors read and write, by type.
    template<class T>
    T settingValue(const char* key) const;
    template<class T>
    void setSettingValue(const char* key, const T& value) { writeSetting(key, ns::Value(value)); }

protected:
    XSSettingsStore() = default;
    // The registered defaults, keyed by property name. Asked once, when the instance is made.
    virtual ns::Dictionary setupDefaults() { return {}; }
    // Runs once after the defaults are registered.
    virtual void didPrepare() { }

    // A stored value of the wrong kind: one log line per key, then the registered default.
    const ns::Value& registeredValue(const std::string& key) const;
    void reportWrongKind(const std::string& key, const ns::Value& stored, const char* expected, const char* consequence = nullptr) const;
    // The stored number, or the registered default when the stored value is not a number.
    ns::Value numberOrDefault(const char* key, const char* expected) const;
    // The stored number when it is finite and within 0...1, else the registered default.
    double fractionValue(const char* key) const;

private:
    void prepare();
    // Stores the value (none removes the key), announcing the change around the write.
    void writeSetting(const char* key, ns::Value value);
    static std::recursive_mutex& instanceLock();
    static std::shared_ptr<XSSettingsStore>& instanceSlot(const std::string& className);

    ns::Dictionary m_registered;
};

template<>
bool XSSettingsStore::settingValue<bool>(const char*) const;
template<>
std::int64_t XSSettingsStore::settingValue<std::int64_t>(const char*) const;
template<>
double XSSettingsStore::settingValue<double>(const char*) const;
template<>
std::optional<ns::Date> XSSettingsStore::settingValue<std::optional<ns::Date>>(const char*) const;
template<>
inline void XSSettingsStore::setSettingValue<std::optional<ns::Date>>(const char* key, const std::optional<ns::Date>& value)
{
    writeSetting(key, value ? ns::Value(*value) : ns::Value());
}

// A date of which only the local time of day counts, as it can be stored: one the settings file
// cannot hold (it keeps dates from 1932 to 2069 only) becomes the same time of day on 1 January 2001.
std::optional<ns::Date> storableTimeOfDay(const std::optional<ns::Date>&);

// Declares a stored setting: XS_SETTING(bool, isEnabled, setIsEnabled) gives isEnabled() and
// setIsEnabled(bool) on the key "isEnabled".
#define XS_SETTING(Type, getter, setter)                                                                \
    Type getter() const { return settingValue<Type>(#getter); }                                         \
    void setter(const Type& value) { setSettingValue<Type>(#getter, value); }

// Declares a stored fraction (0...1): XS_FRACTION_SETTING(alphaValue, setAlphaValue).
#define XS_FRACTION_SETTING(getter, setter)                                                             \
    double getter() const { return fractionValue(#getter); }                                            \
    void setter(double value) { setSettingValue<double>(#getter, value); }

// Declares a stored time of day: XS_TIME_SETTING(startTime, setStartTime).
#define XS_TIME_SETTING(getter, setter)                                                                 \
    std::optional<ns::Date> getter() const { return settingValue<std::optional<ns::Date>>(#getter); }   \
    void setter(const std::optional<ns::Date>& value)                                                   \
    {                                                                                                   \
        setSettingValue<std::optional<ns::Date>>(#getter, storableTimeOfDay(value));                    \
    }
