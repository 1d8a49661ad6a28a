/*
 * Turns format strings and typed arguments into text and writes log lines to standard error. A
 * FormatArgument holds text, an integer, a double or an address, and formatWith asks it for
 * whichever form the conversion needs. formatForLog differs from format only in passing each %@
 * value through loggable, which escapes and cuts it. logLine then escapes the finished message
 * once more without a limit, which covers the format's own text too. That second pass leaves the
 * first one's escapes as they are, because a backslash counts as printable.
 */
#include <platform/foundation/Log.h>
#include <platform/foundation/Object.h>
#include <platform/foundation/Value.h>
#include <platform/foundation/Immortal.h>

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

// The description serves %@; a number replaces it so that %ld and %f get a real number. A bool is
// stored as its integer value, so %@ shows a number for it too.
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

// Doubles use %g, six significant digits: 0.1234567 becomes "0.123457".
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
    // The nested format goes through the %p conversion, which calls asAddress and not asText, so
    // this does not recurse.
    return p ? format("%p", { p }) : "(null)";
}

// A double is cut towards zero, so 2.9 gives 2 and -2.9 gives -2; text and addresses give 0.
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

namespace {

// The length of the UTF-8 sequence at `at`, or 0 when the bytes there are not one.
std::size_t utf8SequenceLength(std::string_view text, std::size_t at, std::uint32_t& code)
{
    auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    unsigned char lead = byte(at);
    // A lead byte of 0x80 to 0xBF (a continuation byte) or from 0xF8 up matches no pattern and
    // gives 0.
    std::size_t length = lead < 0x80 ? 1 : (lead & 0xE0) == 0xC0 ? 2 : (lead & 0xF0) == 0xE0 ? 3 : (lead & 0xF8) == 0xF0 ? 4 : 0;
    if (length == 0 || at + length > text.size())
        return 0;
    // Keeps the payload bits of the lead byte: the mask is 0x1F, 0x0F or 0x07 for two, three or
    // four bytes. C2 9B gives 0x02 here, then 0x80 | 0x1B = 0x9B.
    code = length == 1 ? lead : lead & (0xFF >> (length + 1));
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(at + i) & 0xC0) != 0x80)
            return 0;
        code = (code << 6) | (byte(at + i) & 0x3F);
    }
    // The least code each length may carry, indexed by length. C0 80 decodes to 0, below 0x80, so
    // this overlong form is refused, as are surrogates.
    static constexpr std::uint32_t smallest[] = { 0, 0, 0x80, 0x800, 0x10000 };
    if (code < smallest[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return 0;
    return length;
}

// Escapes what is not printable text; stops once `limit` characters are out, and answers how many
// bytes of `text` were taken.
std::size_t appendEscaped(std::string& out, std::string_view text, std::size_t limit)
{
    char buffer[16];
    std::size_t at = 0;
    // An escape counts as one character here, however many bytes it adds to `out`.
    for (std::size_t shown = 0; at < text.size() && shown < limit; ++shown) {
        std::uint32_t code = 0;
        std::size_t length = utf8SequenceLength(text, at, code);
        // Only one byte is taken, so decoding starts afresh at the next and a good sequence after
        // a stray byte still shows.
        if (length == 0) {
            std::snprintf(buffer, sizeof buffer, "\\x%02x", static_cast<unsigned char>(text[at]));
            out += buffer;
            ++at;
            continue;
        }
        if (code < 0x20 || code == 0x7F) {
            std::snprintf(buffer, sizeof buffer, "\\x%02x", static_cast<unsigned>(code));
            out += buffer;
        } else if (code >= 0x80 && code <= 0x9F) {
            std::snprintf(buffer, sizeof buffer, "\\u%04x", static_cast<unsigned>(code));
            out += buffer;
        } else {
            out.append(text.substr(at, length));
        }
        at += length;
    }
    return at;
}

std::string formatWith(std::string_view fmt, std::initializer_list<FormatArgument> arguments, bool forLog);

}

std::string loggable(std::string_view text)
{
    std::string out;
    std::size_t taken = appendEscaped(out, text, kLoggedValueLength);
    // For 400 ASCII letters the first 300 are followed by "… (cut; 400 bytes in all)"; exactly 300
    // get no mark.
    if (taken < text.size())
        out += "… (cut; " + std::to_string(text.size()) + " bytes in all)";
    return out;
}

std::string format(std::string_view fmt, std::initializer_list<FormatArgument> arguments)
{
    return formatWith(fmt, arguments, false);
}

std::string formatForLog(std::string_view fmt, std::initializer_list<FormatArgument> arguments)
{
    return formatWith(fmt, arguments, true);
}

namespace {

std::string formatWith(std::string_view fmt, std::initializer_list<FormatArgument> arguments, bool forLog)
{
    std::string out;
    auto next = arguments.begin();
    // Arguments are used strictly in order; past the end this gives null, which prints as "(null)"
    // for %@ and as 0 for the numbers.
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
        // Length modifiers change nothing, since an integer argument is held in 64 bits.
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
            out += !argument ? std::string("(null)") : forLog ? loggable(argument->asText()) : argument->asText();
            break;
        case 'd':
        case 'i':
            argument = take();
            out += std::to_string(argument ? argument->asInteger() : 0);
            break;
        case 'u':
            // A negative integer wraps: -1 prints as 18446744073709551615.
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
            // An unknown conversion is copied as it stands and uses up no argument.
            out.append(fmt.substr(i, j - i + 1));
            break;
        }
        i = j;
    }
    return out;
}

std::string programName()
{
    // The kernel cuts this name to 15 characters.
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
    // NOTE: never destroyed: the settings may still log while the process ends.
    static Immortal<std::string> name(programName());
    // Pads the milliseconds to three digits: 7 gives "007" and 42 gives "042".
    std::string line = format("%@.%@ %@[%ld] ", { stamp, (millis < 100 ? (millis < 10 ? "00" : "0") : "") + std::to_string(millis), name.value, static_cast<long>(getpid()) });
    appendEscaped(line, message, std::string_view::npos);
    line += '\n';
    // The newline is already in place, so the line is handed over in one call.
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
}

}
