/*
 * Reads a loosely typed value back as a truth value, a number, an object or text. Each reader asks
 * the variant which kind it holds and falls back to zero, null or "(null)" where nothing fits.
 * Strings are not parsed: a value holding "12" has the integer value 0.
 */
#include <platform/foundation/Object.h>
#include <platform/foundation/Value.h>

#include <cstdio>

namespace ns {

bool Value::boolValue() const
{
    if (auto b = std::get_if<bool>(&m_storage))
        return *b;
    // The integer test alone would lose small reals: 0.5 truncates to 0, so the second test looks
    // at the real itself and gives true.
    return integerValue() != 0 || (isReal() && doubleValue() != 0);
}

std::int64_t Value::integerValue() const
{
    if (auto b = std::get_if<bool>(&m_storage))
        return *b ? 1 : 0;
    if (auto i = std::get_if<std::int64_t>(&m_storage))
        return *i;
    if (auto d = std::get_if<double>(&m_storage)) {
        // Out-of-range reals saturate instead of being undefined.
        if (!(*d == *d))
            return 0;
        // The bound is 2^63, one more than INT64_MAX, which a double cannot hold exactly; hence >=
        // rather than >.
        if (*d >= 9.2233720368547758e18)
            return INT64_MAX;
        if (*d <= -9.2233720368547758e18)
            return INT64_MIN;
        // Truncates toward zero: -2.7 gives -2.
        return static_cast<std::int64_t>(*d);
    }
    return 0;
}

double Value::doubleValue() const
{
    if (auto d = std::get_if<double>(&m_storage))
        return *d;
    if (auto i = std::get_if<std::int64_t>(&m_storage))
        return static_cast<double>(*i);
    if (auto b = std::get_if<bool>(&m_storage))
        return *b ? 1.0 : 0.0;
    return 0;
}

ObjectRef Value::object() const
{
    if (auto o = std::get_if<ObjectRef>(&m_storage))
        return *o;
    return nullptr;
}

std::string Value::description() const
{
    struct Visitor {
        std::string operator()(std::monostate) const { return "(null)"; }
        std::string operator()(bool b) const { return b ? "1" : "0"; }
        std::string operator()(std::int64_t i) const { return std::to_string(i); }
        std::string operator()(double d) const
        {
            char buffer[64];
            // Seventeen significant digits are enough to read the same double back, so 0.1 shows
            // as 0.10000000000000001.
            std::snprintf(buffer, sizeof buffer, "%.17g", d);
            return buffer;
        }
        std::string operator()(const std::string& s) const { return s; }
        std::string operator()(const Date& d) const
        {
            char buffer[64];
            std::snprintf(buffer, sizeof buffer, "<date %.3f>", d.timeIntervalSinceReferenceDate());
            return buffer;
        }
        std::string operator()(const Data& d) const
        {
            char buffer[48];
            std::snprintf(buffer, sizeof buffer, "<%zu bytes>", d.size());
            return buffer;
        }
        std::string operator()(const ObjectRef& o) const { return o ? o->description() : "(null)"; }
    };
    return std::visit(Visitor {}, m_storage);
}

const char* Value::kindName() const
{
    // Indexed by the variant's alternative, so the order must follow Value::Storage.
    static constexpr const char* names[] = { "none", "boolean", "integer", "real", "string", "date", "data", "object" };
    return names[m_storage.index()];
}

bool operator==(const Value& a, const Value& b)
{
    // The kinds must match first: integer 1 equals neither real 1.0 nor true. Objects compare by
    // pointer, not by content.
    return a.m_storage == b.m_storage;
}

}
