#pragma once

#include <platform/foundation/Date.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <variant>
#include <vector>

namespace ns {

class Object;

using Data = std::vector<std::uint8_t>;
using ObjectRef = std::shared_ptr<const Object>;

// A loosely typed value: what a settings key holds, what key-value observation delivers, what a
// notification's user info carries. "None" is the empty value.
class Value {
public:
    using Storage = std::variant<std::monostate, bool, std::int64_t, double, std::string, Date, Data, ObjectRef>;

    Value() = default;
    Value(bool v) : m_storage(v) { }
    Value(int v) : m_storage(static_cast<std::int64_t>(v)) { }
    Value(long v) : m_storage(static_cast<std::int64_t>(v)) { }
    Value(long long v) : m_storage(static_cast<std::int64_t>(v)) { }
    Value(double v) : m_storage(v) { }
    Value(std::string v) : m_storage(std::move(v)) { }
    Value(const char* v) : m_storage(std::string(v)) { }
    Value(Date v) : m_storage(v) { }
    Value(Data v) : m_storage(std::move(v)) { }
    template<class T>
    Value(std::shared_ptr<T> v)
    {
        if (v)
            m_storage = ObjectRef(std::move(v));
    }

    bool isNone() const { return std::holds_alternative<std::monostate>(m_storage); }
    bool isBool() const { return std::holds_alternative<bool>(m_storage); }
    bool isInteger() const { return std::holds_alternative<std::int64_t>(m_storage); }
    bool isReal() const { return std::holds_alternative<double>(m_storage); }
    bool isNumber() const { return isBool() || isInteger() || isReal(); }
    bool isString() const { return std::holds_alternative<std::string>(m_storage); }
    bool isDate() const { return std::holds_alternative<Date>(m_storage); }
    bool isData() const { return std::holds_alternative<Data>(m_storage); }
    bool isObject() const { return std::holds_alternative<ObjectRef>(m_storage); }

    // Numbers convert among themselves as the platform's number objects do; anything else gives 0.
    bool boolValue() const;
    std::int64_t integerValue() const;
    double doubleValue() const;

    const std::string* string() const { return std::get_if<std::string>(&m_storage); }
    const Date* date() const { return std::get_if<Date>(&m_storage); }
    const Data* data() const { return std::get_if<Data>(&m_storage); }
    ObjectRef object() const;
    template<class T>
    std::shared_ptr<const T> objectAs() const { return std::dynamic_pointer_cast<const T>(object()); }

    const Storage& storage() const { return m_storage; }

    // What a log line shows for the value under %@; "(null)" for none.
    std::string description() const;
    // The name of the stored kind, for log lines: "boolean", "integer", "real", "string", "date", "data", "object", "none".
    const char* kindName() const;

    friend bool operator==(const Value&, const Value&);

private:
    Storage m_storage;
};

using Dictionary = std::map<std::string, Value>;

}
