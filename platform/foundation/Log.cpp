#include <platform/foundation/Log.h>
#include <platform/foundation/Object.h>
#include <platform/foundation/Value.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <unistd.h>

namespace ns {

FormatArgument::FormatArgument(const Object& object)
    : m_value(object.description())
{
}

FormatArgument::FormatArgument(const Value& value)
    : m_value(value.description())
{
    if (value.isInteger() || value.isBool())
        m_value = value.integerValue();
    else if (value.isReal())
        m_value = value.doubleValue();
}

std::string FormatArgument::describe(const Object* object)
{
    return object ? object->description() : std::string("(null)");
}

std::string FormatArgument::asText() const
{
    if (auto s = std::get_if<std::string>(&m_value))
        return *s;
    if (auto i = std::get_if<std::int64_t>(&m_value))
        return std::to_string(*i);
    if (auto d = std::get_if<double>(&m_value)) {
        char buffer[64];
        std::snprintf(buffer, sizeof buffer, "%g", *d);
        return buffer;
    }
    auto p = std::get<const void*>(m_value);
    return p ? format("%p", { p }) : "(null)";
}

std::int64_t FormatArgument::asInteger() const
{
    if (auto i = std::get_if<std::int64_t>(&m_value))
        return *i;
    if (auto d = std::get_if<double>(&m_value))
        return static_cast<std::int64_t>(*d);
    return 0;
}

double FormatArgument::asDouble() const
{
    if (auto d = std::get_if<double>(&m_value))
        return *d;
    if (auto i = std::get_if<std::int64_t>(&m_value))
        return static_cast<double>(*i);
    return 0;
}

const void* FormatArgument::asAddress() const
{
    if (auto p = std::get_if<const void*>(&m_value))
        return *p;
    return nullptr;
}

std::string format(std::string_view fmt, std::initializer_list<FormatArgument> arguments)
{
    std::string out;
    auto next = arguments.begin();
    auto take = [&]() -> const FormatArgument* { return next == arguments.end() ? nullptr : &*next++; };

    for (std::size_t i = 0; i < fmt.size(); ++i) {
        char c = fmt[i];
        if (c != '%' || i + 1 >= fmt.size()) {
            out += c;
            continue;
        }
        std::size_t j = i + 1;
        if (fmt[j] == '%') {
            out += '%';
            i = j;
            continue;
        }
        // An optional precision, then the conversion.
        int precision = -1;
        if (fmt[j] == '.') {
            precision = 0;
            ++j;
            while (j < fmt.size() && fmt[j] >= '0' && fmt[j] <= '9')
                precision = precision * 10 + (fmt[j++] - '0');
        }
        while (j < fmt.size() && (fmt[j] == 'l' || fmt[j] == 'q'))
            ++j;
        if (j >= fmt.size()) {
            out.append(fmt.substr(i));
            break;
        }
        char conversion = fmt[j];
        const FormatArgument* argument = nullptr;
        char buffer[64];
        switch (conversion) {
        case '@':
            argument = take();
            out += argument ? argument->asText() : "(null)";
            break;
        case 'd':
        case 'i':
            argument = take();
            out += std::to_string(argument ? argument->asInteger() : 0);
            break;
        case 'u':
            argument = take();
            out += std::to_string(static_cast<std::uint64_t>(argument ? argument->asInteger() : 0));
            break;
        case 'f':
            argument = take();
            std::snprintf(buffer, sizeof buffer, "%.*f", precision < 0 ? 6 : precision, argument ? argument->asDouble() : 0.0);
            out += buffer;
            break;
        case 'p':
            argument = take();
            std::snprintf(buffer, sizeof buffer, "%p", argument ? argument->asAddress() : nullptr);
            out += buffer;
            break;
        default:
            out.append(fmt.substr(i, j - i + 1));
            break;
        }
        i = j;
    }
    return out;
}

namespace {

std::string programName()
{
    std::ifstream comm("/proc/self/comm");
    std::string name;
    std::getline(comm, name);
    return name.empty() ? "dusk-warden" : name;
}

}

void logLine(std::string_view message)
{
    auto now = std::chrono::system_clock::now();
    std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    auto millis = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm local {};
    localtime_r(&seconds, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &local);
    static const std::string name = programName();
    std::string line = format("%@.%@ %@[%ld] ", { stamp, (millis < 100 ? (millis < 10 ? "00" : "0") : "") + std::to_string(millis), name, static_cast<long>(getpid()) });
    line.append(message);
    line += '\n';
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
}

}
