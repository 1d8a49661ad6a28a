/*
 * Keeps one settings object per class and passes its typed reads and writes through to the
 * standard user defaults. prepare() runs once per instance, under the instance lock, and keeps a
 * copy of the registered defaults. The typed getters fall back on that copy when a stored value
 * has the wrong kind or range.
 */
#include <core/XSSettingsStore.h>

#include <platform/foundation/Calendar.h>
#include <platform/foundation/Log.h>
#include <platform/foundation/PropertyList.h>
#include <platform/foundation/UserDefaults.h>

#include <cmath>
#include <map>

std::recursive_mutex& XSSettingsStore::instanceLock()
{
    // Recursive because prepare() runs with the lock held, and a subclass's setupDefaults() or
    // didPrepare() may ask for an instance on the same thread.
    static std::recursive_mutex lock;
    return lock;
}

std::shared_ptr<XSSettingsStore>& XSSettingsStore::instanceSlot(const std::string& className)
{
    static std::map<std::string, std::shared_ptr<XSSettingsStore>> instances;
    // The first request inserts an empty slot for instanceOf() to fill. A map keeps references to
    // its elements valid, so that slot survives a nested request that adds another class.
    return instances[className];
}

void XSSettingsStore::prepare()
{
    m_registered = setupDefaults();
    store().registerDefaults(m_registered);
    didPrepare();
}

ns::UserDefaults& XSSettingsStore::store() const
{
    return ns::UserDefaults::standardUserDefaults();
}

ns::Value XSSettingsStore::valueForKey(const std::string& key) const
{
    return store().objectForKey(key);
}

const ns::Value& XSSettingsStore::registeredValue(const std::string& key) const
{
    static const ns::Value none;
    auto it = m_registered.find(key);
    return it == m_registered.end() ? none : it->second;
}

void XSSettingsStore::reportWrongKind(const std::string& key, const ns::Value& stored, const char* expected, const char* consequence) const
{
    store().reportWrongKind(key, stored, expected, consequence ? consequence : ns::UserDefaults::kUsingTheDefault);
}

ns::Value XSSettingsStore::numberOrDefault(const char* key, const char* expected) const
{
    auto value = store().objectForKey(key);
    // None passes through unreported: an absent setting is not one of the wrong kind.
    if (value.isNone() || value.isNumber())
        return value;
    reportWrongKind(key, value, expected);
    return registeredValue(key);
}

double XSSettingsStore::fractionValue(const char* key) const
{
    static constexpr const char* expected = "a number from 0 to 1";
    auto value = numberOrDefault(key, expected);
    double fraction = value.doubleValue();
    if (std::isfinite(fraction) && fraction >= 0 && fraction <= 1)
        return fraction;
    // numberOrDefault() has already reported a value that is not a number and replaced it with the
    // default, so this catches numbers such as 1.5 or NaN.
    reportWrongKind(key, value, expected);
    return registeredValue(key).doubleValue();
}

template<>
bool XSSettingsStore::settingValue<bool>(const char* key) const
{
    return numberOrDefault(key, "a boolean").boolValue();
}

template<>
std::int64_t XSSettingsStore::settingValue<std::int64_t>(const char* key) const
{
    return numberOrDefault(key, "an integer").integerValue();
}

template<>
double XSSettingsStore::settingValue<double>(const char* key) const
{
    return numberOrDefault(key, "a number").doubleValue();
}

template<>
std::optional<ns::Date> XSSettingsStore::settingValue<std::optional<ns::Date>>(const char* key) const
{
    auto value = store().objectForKey(key);
    if (value.isNone())
        return std::nullopt;
    if (auto date = value.date())
        return *date;
    reportWrongKind(key, value, "a date");
    if (auto date = registeredValue(key).date())
        return *date;
    return std::nullopt;
}

void XSSettingsStore::writeSetting(const char* key, ns::Value value)
{
    willChangeValueForKey(key);
    store().setObject(key, std::move(value));
    didChangeValueForKey(key);
}

std::optional<ns::Date> storableTimeOfDay(const std::optional<ns::Date>& date)
{
    if (!date || ns::PropertyList::canHold(*date))
        return date;
    // The same calendar takes the date apart and rebuilds it, so 17:30:15 on a day in 2080 becomes
    // 17:30:15 on 1 January 2001.
    auto& calendar = ns::Calendar::current();
    auto c = calendar.components(*date);
    return calendar.dateFrom(2001, 1, 1, c.hour, c.minute, c.second);
}
