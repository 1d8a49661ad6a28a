#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <variant>

namespace ns {

class Object;
class Value;

// One argument of a format: %@ takes text or an object (its description, "(null)" for none),
// %ld an integer, %f a double, %p an address.
class FormatArgument {
public:
    FormatArgument(const char* text) : m_value(text ? std::string(text) : std::string("(null)")) { }
    FormatArgument(std::string text) : m_value(std::move(text)) { }
    FormatArgument(std::string_view text) : m_value(std::string(text)) { }
    FormatArgument(int v) : m_value(static_cast<std::int64_t>(v)) { }
    FormatArgument(long v) : m_value(static_cast<std::int64_t>(v)) { }
    FormatArgument(long long v) : m_value(static_cast<std::int64_t>(v)) { }
    FormatArgument(unsigned v) : m_value(static_cast<std::int64_t>(v)) { }
    FormatArgument(double v) : m_value(v) { }
    FormatArgument(const void* address) : m_value(address) { }
    FormatArgument(const Object& object);
    FormatArgument(const Value& value);
    template<class T>
    FormatArgument(const std::shared_ptr<T>& object) : FormatArgument(describe(object.get())) { }

    std::string asText() const;
    std::int64_t asInteger() const;
    double asDouble() const;
    const void* asAddress() const;

private:
    static std::string describe(const Object*);
    std::variant<std::string, std::int64_t, double, const void*> m_value;
};

// Fills %@, %ld, %d, %f (with an optional precision such as %.2f), %p and %% in the format.
std::string format(std::string_view format, std::initializer_list<FormatArgument> arguments);

// The longest text a log line shows of one value, in characters.
inline constexpr std::size_t kLoggedValueLength = 300;

// A value as a log line shows it: control characters (C0, DEL, C1) and bytes that are not UTF-8
// escaped as \x1b or \u009b, so a value cannot drive the terminal that shows the log, and text
// beyond kLoggedValueLength characters cut, with the value's whole length given.
std::string loggable(std::string_view text);

// One line on standard error: the time, the program's name and its process id, then the message,
// its control characters escaped.
void logLine(std::string_view message);

// Every %@ value is shown loggable(): what it holds may come from outside (a setting, a file's
// name, an address).
std::string formatForLog(std::string_view format, std::initializer_list<FormatArgument> arguments);

template<class... Args>
void log(std::string_view fmt, Args&&... args)
{
    logLine(formatForLog(fmt, { FormatArgument(std::forward<Args>(args))... }));
}

}
