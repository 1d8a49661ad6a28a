/*
 * Converts between a Dictionary and XML property-list text through libplist, working around what
 * the library refuses or alters. parseDictionary turns the bytes into UTF-8, scans them, lets the
 * library parse them and converts the top entries, mostly with valueOf. What has no plain Value
 * becomes a KeptValue, holding either a copied node or the element's own text, and serialize puts
 * that back. serialize silently leaves out entries for which cannotBeWritten gives a reason, so a
 * caller that must report them has to ask it itself.
 */
#include <platform/foundation/Log.h>
#include <platform/foundation/PropertyList.h>

#include <plist/plist.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <map>
#include <memory>
#include <random>
#include <vector>

namespace ns {

namespace {

// The library's date operations take 32-bit seconds; it answers dates beyond them with a limit.
constexpr std::int32_t kEarliestSeconds = static_cast<std::int32_t>(PropertyList::kEarliestDate);
constexpr std::int32_t kLatestSeconds = static_cast<std::int32_t>(PropertyList::kLatestDate);

// A plist_t is itself a void pointer, hence the unique_ptr to void. plist_free releases a node
// with all its children, so only a root may be held this way.
struct NodeDeleter {
    void operator()(void* node) const { plist_free(static_cast<plist_t>(node)); }
};
using Node = std::unique_ptr<void, NodeDeleter>;

std::optional<double> wholeSecondsInRange(Date date)
{
    // Rounding down keeps the wall-clock minute: 08:59:59.7 stays in 08:59.
    double seconds = std::floor(date.timeIntervalSinceReferenceDate());
    // Written as a negation so that NaN, for which both comparisons are false, is refused too.
    if (!(seconds >= PropertyList::kEarliestDate && seconds <= PropertyList::kLatestDate))
        return std::nullopt;
    return seconds;
}

// What the library's reader cannot be trusted with, found by a pass over the bytes before it runs:
// how deeply the elements nest, and the text of every <real> directly in the top dictionary (the
// library reads one that is not a number as 0).
struct Scan {
    // Set when the scan stopped early; the two maps are then incomplete.
    bool tooDeep = false;
    std::map<std::string, std::string> realTexts;
    // Entries of the top dictionary whose element holds a reference to the NUL character, which
    // the library refuses: the element's place in the bytes, by key.
    std::map<std::string, std::pair<std::size_t, std::size_t>> nulEntries;
};

// U+20AC becomes E2 82 AC. A code of 0x110000 or more adds nothing.
void appendUtf8(std::string& out, unsigned long code)
{
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x110000) {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

// The text as UTF-8: a byte-order mark is dropped and UTF-16 converted; none when UTF-16 text is
// not well formed.
std::optional<std::string> asUtf8(std::string_view bytes)
{
    auto byte = [&](std::size_t i) { return static_cast<unsigned>(static_cast<unsigned char>(bytes[i])); };
    if (bytes.starts_with("\xEF\xBB\xBF"))
        return std::string(bytes.substr(3));
    if (bytes.size() < 2)
        return std::string(bytes);
    bool little = false;
    std::size_t start = 0;
    if (byte(0) == 0xFF && byte(1) == 0xFE) {
        little = true;
        start = 2;
    } else if (byte(0) == 0xFE && byte(1) == 0xFF) {
        start = 2;
    } else if (bytes[0] == '<' && bytes[1] == '\0') {
        // Without a mark, the NUL beside the first "<" tells the byte order.
        little = true;
    } else if (!(bytes[0] == '\0' && bytes[1] == '<')) {
        return std::string(bytes);
    }
    if ((bytes.size() - start) % 2 != 0)
        return std::nullopt;
    auto unitAt = [&](std::size_t i) { return little ? byte(i) | (byte(i + 1) << 8) : (byte(i) << 8) | byte(i + 1); };
    std::string out;
    for (std::size_t i = start; i < bytes.size(); i += 2) {
        unsigned long code = unitAt(i);
        // A low surrogate may only follow a high one, and the branch below takes both units of
        // such a pair.
        if (code >= 0xDC00 && code <= 0xDFFF)
            return std::nullopt;
        if (code >= 0xD800 && code <= 0xDBFF) {
            if (i + 3 >= bytes.size())
                return std::nullopt;
            unsigned long low = unitAt(i + 2);
            if (low < 0xDC00 || low > 0xDFFF)
                return std::nullopt;
            // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
            code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
            i += 2;
        }
        appendUtf8(out, code);
    }
    return out;
}

// Whether the text holds a character reference to NUL (&#0;, &#x00;, ...).
bool hasNulReference(std::string_view text)
{
    for (auto at = text.find("&#"); at != std::string_view::npos; at = text.find("&#", at + 2)) {
        std::size_t i = at + 2;
        bool hex = i < text.size() && (text[i] == 'x' || text[i] == 'X');
        i += hex ? 1 : 0;
        std::size_t digits = 0;
        bool zero = true;
        // Letters count as digits only after an x. The reference is to NUL when there is at least
        // one digit, every one is 0 and a semicolon follows: "&#00;" is one, "&#10;" and "&#x;"
        // are not.
        for (; i < text.size() && std::isxdigit(static_cast<unsigned char>(text[i])) && (hex || std::isdigit(static_cast<unsigned char>(text[i]))); ++i, ++digits)
            zero = zero && text[i] == '0';
        if (digits > 0 && zero && i < text.size() && text[i] == ';')
            return true;
    }
    return false;
}

// The library writes a year below 1000 without its leading zeros ("1-01-01T00:00:00Z"), which
// other readers refuse.
void padDateYears(std::string& xml)
{
    constexpr std::string_view open = "<date>";
    for (auto at = xml.find(open); at != std::string::npos; at = xml.find(open, at + open.size())) {
        std::size_t start = at + open.size();
        std::size_t digits = 0;
        while (start + digits < xml.size() && std::isdigit(static_cast<unsigned char>(xml[start + digits])))
            ++digits;
        // A one-digit year gets three zeros: "1-01-01" becomes "0001-01-01".
        if (digits > 0 && digits < 4 && start + digits < xml.size() && xml[start + digits] == '-')
            xml.insert(start, 4 - digits, '0');
    }
}

// Decodes the five named XML entities and numeric references. Keys have to come out as the library
// gives them, because parseDictionary looks them up by its names.
std::string decodeEntities(std::string_view text)
{
    static const std::pair<std::string_view, char> named[] = { { "lt", '<' }, { "gt", '>' }, { "amp", '&' }, { "quot", '"' }, { "apos", '\'' } };
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        auto end = text[i] == '&' ? text.find(';', i) : std::string_view::npos;
        if (end == std::string_view::npos) {
            out += text[i];
            continue;
        }
        auto name = text.substr(i + 1, end - i - 1);
        bool decoded = false;
        if (name.size() > 1 && name[0] == '#') {
            bool hex = name[1] == 'x' || name[1] == 'X';
            // The copy gives strtoul the terminating NUL it needs; a reference counts only when
            // all its digits were read.
            std::string digits(name.substr(hex ? 2 : 1));
            char* stop = nullptr;
            unsigned long code = std::strtoul(digits.c_str(), &stop, hex ? 16 : 10);
            if (!digits.empty() && *stop == '\0') {
                appendUtf8(out, code);
                decoded = true;
            }
        }
        for (const auto& [entity, c] : named) {
            if (!decoded && name == entity) {
                out += c;
                decoded = true;
            }
        }
        // Not a known reference: only the "&" is copied here, and the following turns copy the
        // rest.
        if (!decoded) {
            out += text[i];
            continue;
        }
        i = end;
    }
    return out;
}

// Walks the tags without building a tree, with `depth` counting the open elements. The spans it
// returns are offsets into `bytes`, so they hold only as long as that text is unchanged.
// Unfinished markup is no error here; judging it is left to the library.
Scan scan(std::string_view bytes)
{
    Scan result;
    std::size_t depth = 0;
    std::string key;
    // Where the element of the current entry's value began.
    std::size_t valueStart = std::string_view::npos;
    auto skipPast = [&](std::size_t from, std::string_view terminator) {
        auto at = bytes.find(terminator, from);
        return at == std::string_view::npos ? bytes.size() : at + terminator.size();
    };
    for (std::size_t i = bytes.find('<'); i < bytes.size(); i = bytes.find('<', i)) {
        auto rest = bytes.substr(i);
        if (rest.starts_with("<?")) {
            i = skipPast(i, "?>");
        } else if (rest.starts_with("<!--")) {
            i = skipPast(i, "-->");
        } else if (rest.starts_with("<![CDATA[")) {
            i = skipPast(i, "]]>");
        } else if (rest.starts_with("<!")) {
            // A document type, perhaps with an internal subset in brackets.
            int brackets = 0;
            // A ">" inside the brackets belongs to a declaration in the subset and does not end
            // the document type.
            for (++i; i < bytes.size() && (bytes[i] != '>' || brackets > 0); ++i)
                brackets += bytes[i] == '[' ? 1 : bytes[i] == ']' ? -1 : 0;
            ++i;
        } else if (rest.starts_with("</")) {
            i = skipPast(i, ">");
            // Depth still counts the element being closed, so 3 means the end of a top entry's
            // value. Its span takes in the closing tag and anything nested, such as a whole array.
            if (depth == 3 && valueStart != std::string_view::npos) {
                if (hasNulReference(bytes.substr(valueStart, i - valueStart)))
                    result.nulEntries[key] = { valueStart, i };
                valueStart = std::string_view::npos;
            }
            if (depth > 0)
                --depth;
        } else {
            std::size_t open = i;
            std::size_t nameEnd = i + 1;
            while (nameEnd < bytes.size() && std::string_view(" \t\r\n/>").find(bytes[nameEnd]) == std::string_view::npos)
                ++nameEnd;
            auto name = bytes.substr(i + 1, nameEnd - i - 1);
            char quote = 0;
            std::size_t end = nameEnd;
            for (; end < bytes.size() && (quote || bytes[end] != '>'); ++end) {
                if (quote && bytes[end] == quote)
                    quote = 0;
                else if (!quote && (bytes[end] == '"' || bytes[end] == '\''))
                    quote = bytes[end];
            }
            if (end >= bytes.size())
                break;
            i = end + 1;
            // An element closed by its own slash has no closing tag to lower the depth again, and
            // no text to record.
            if (bytes[end - 1] == '/')
                continue;
            // Returning here keeps the library from being given the document at all, since
            // parseDictionary stops on tooDeep.
            if (++depth > PropertyList::kMaximumDepth) {
                result.tooDeep = true;
                return result;
            }
            // A key is not a value, so it clears the start; otherwise its own closing tag would be
            // taken for the end of a value.
            if (depth == 3)
                valueStart = name == "key" ? std::string_view::npos : open;
            // The top dictionary's entries are at the third level, under <plist> and <dict>.
            if (depth != 3 || (name != "key" && name != "real"))
                continue;
            // The text is taken only when the element's own closing tag comes next; a comment or
            // CDATA section inside leaves it unrecorded. `i` stays before that closing tag, so the
            // next turn lowers the depth.
            auto close = bytes.find('<', i);
            if (close == std::string_view::npos || !bytes.substr(close).starts_with(std::string("</").append(name)))
                continue;
            auto text = decodeEntities(bytes.substr(i, close - i));
            // The key stays current until the next one, and the value after it is filed under it.
            if (name == "key")
                key = std::move(text);
            else
                result.realTexts[key] = std::move(text);
        }
    }
    return result;
}

// strtod alone would accept "12abc" as 12, so whatever follows the number has to be white space.
// Text with no number at all leaves `end` at the start.
bool isNumber(const std::string& text)
{
    const char* start = text.c_str();
    char* end = nullptr;
    std::strtod(start, &end);
    if (end == start)
        return false;
    while (*end == ' ' || *end == '\t' || *end == '\r' || *end == '\n')
        ++end;
    return *end == '\0';
}

// The caller owns the node returned. Null comes back for no value, a date out of range and an
// object that is not a KeptValue; serialize asks cannotBeWritten first, so these do not reach the
// library.
plist_t makeNode(const Value& value)
{
    struct Visitor {
        plist_t operator()(std::monostate) const { return nullptr; }
        plist_t operator()(bool b) const { return plist_new_bool(b ? 1 : 0); }
        // The library keeps every integer as an unsigned 64-bit number and writes it back signed,
        // so -1 goes out as <integer>-1</integer>.
        plist_t operator()(std::int64_t i) const { return plist_new_uint(static_cast<std::uint64_t>(i)); }
        plist_t operator()(double d) const { return plist_new_real(d); }
        plist_t operator()(const std::string& s) const { return plist_new_string(s.c_str()); }
        plist_t operator()(const Date& d) const
        {
            auto seconds = wholeSecondsInRange(d);
            return seconds ? plist_new_date(static_cast<std::int32_t>(*seconds), 0) : nullptr;
        }
        plist_t operator()(const Data& d) const { return plist_new_data(reinterpret_cast<const char*>(d.data()), d.size()); }
        plist_t operator()(const ObjectRef& o) const
        {
            // The copy is needed because the dictionary takes over the node it is given, while the
            // KeptValue goes on owning its own.
            auto kept = std::dynamic_pointer_cast<const PropertyList::KeptValue>(o);
            return kept ? plist_copy(static_cast<plist_t>(kept->node().get())) : nullptr;
        }
    };
    return std::visit(Visitor {}, value.storage());
}

// Words the kind for a KeptValue. A date gets here only after valueOf found it out of range, hence
// its text.
const char* kindName(plist_type type)
{
    switch (type) {
    case PLIST_ARRAY:
        return "an array";
    case PLIST_DICT:
        return "a dictionary";
    case PLIST_DATE:
        return "a date outside the range the settings file can hold";
    case PLIST_UID:
        return "a keyed-archive reference";
    default:
        return "a value of an unknown kind";
    }
}

// Copies the node, since parseDictionary frees the whole tree when it returns.
Value kept(plist_t node)
{
    return Value(std::make_shared<PropertyList::KeptValue>(std::shared_ptr<void>(plist_copy(node), NodeDeleter {}), kindName(plist_get_node_type(node))));
}

Value valueOf(plist_t node)
{
    switch (plist_get_node_type(node)) {
    case PLIST_BOOLEAN: {
        std::uint8_t b = 0;
        plist_get_bool_val(node, &b);
        return Value(b != 0);
    }
    case PLIST_UINT: {
        std::uint64_t u = 0;
        plist_get_uint_val(node, &u);
        // Undoes the unsigned form used by makeNode: the bits of -1 come back as -1.
        return Value(static_cast<std::int64_t>(u));
    }
    case PLIST_REAL: {
        double d = 0;
        plist_get_real_val(node, &d);
        return Value(d);
    }
    case PLIST_STRING: {
        std::uint64_t length = 0;
        const char* text = plist_get_string_ptr(node, &length);
        return Value(text ? std::string(text, length) : std::string());
    }
    case PLIST_DATE: {
        std::int32_t seconds = 0;
        std::int32_t micros = 0;
        plist_get_date_val(node, &seconds, &micros);
        if (seconds < kEarliestSeconds || seconds > kLatestSeconds)
            return kept(node);
        return Value(Date::fromReferenceInterval(seconds + micros / 1e6));
    }
    case PLIST_DATA: {
        std::uint64_t length = 0;
        auto bytes = reinterpret_cast<const std::uint8_t*>(plist_get_data_ptr(node, &length));
        return Value(bytes ? Data(bytes, bytes + length) : Data());
    }
    default:
        return kept(node);
    }
}

}

// Each failure sets `error` and returns before `dictionary` is filled, so a document that fails
// yields no partial entries.
PropertyList::Parsed PropertyList::parseDictionary(std::string_view raw)
{
    Parsed parsed;
    if (raw.empty()) {
        parsed.error = "the file is empty";
        return parsed;
    }
    if (raw.size() > std::numeric_limits<std::uint32_t>::max()) {
        parsed.error = "the file is too large";
        return parsed;
    }
    auto converted = asUtf8(raw);
    if (!converted) {
        parsed.error = "it is UTF-16 text that is not well formed";
        return parsed;
    }
    std::string_view bytes = *converted;
    auto scanned = scan(bytes);
    if (scanned.tooDeep) {
        parsed.error = "it is nested more than " + std::to_string(kMaximumDepth) + " levels deep";
        return parsed;
    }
    // The library refuses a document with a NUL in it: those entries go to it empty, and are
    // kept as the file has them.
    std::string withoutNul;
    std::map<std::string, std::string> nulElements;
    if (!scanned.nulEntries.empty()) {
        withoutNul = std::string(bytes);
        std::vector<std::pair<std::size_t, std::size_t>> spans;
        for (const auto& [key, span] : scanned.nulEntries) {
            // Cut out before any replacement, while the offsets still fit.
            nulElements[key] = withoutNul.substr(span.first, span.second - span.first);
            spans.push_back(span);
        }
        // Sorts from the last span to the first: replacing one at 300 leaves one at 100 where it
        // was, but not the other way round.
        std::sort(spans.rbegin(), spans.rend());
        for (auto [from, to] : spans)
            withoutNul.replace(from, to - from, "<string></string>");
        // `bytes` now views `withoutNul`, which is declared outside the block so that it outlives
        // the parse.
        bytes = withoutNul;
    }
    plist_t rootNode = nullptr;
    plist_from_xml(bytes.data(), static_cast<std::uint32_t>(bytes.size()), &rootNode);
    // Takes over the tree at once, so the returns below free it.
    Node root(rootNode);
    if (!root) {
        parsed.error = "it is not a property list";
        return parsed;
    }
    if (plist_get_node_type(rootNode) != PLIST_DICT) {
        parsed.error = "its top level is not a dictionary";
        return parsed;
    }

    Dictionary dictionary;
    plist_dict_iter iterator = nullptr;
    plist_dict_new_iter(rootNode, &iterator);
    while (iterator) {
        char* key = nullptr;
        plist_t node = nullptr;
        plist_dict_next_item(rootNode, iterator, &key, &node);
        if (!node) {
            std::free(key);
            break;
        }
        std::string name = key ? key : "";
        // The library allocates the key for the caller, while the node stays part of the tree.
        std::free(key);
        // A real with the text "abc" becomes the string "abc" and not the library's 0.
        auto text = scanned.realTexts.find(name);
        // Checked first, because the tree holds only an empty string in this entry's place.
        if (auto element = nulElements.find(name); element != nulElements.end()) {
            dictionary[name] = Value(KeptValue::asWritten(element->second, "text with a NUL character"));
            parsed.keptAsWritten.push_back(name);
        } else if (plist_get_node_type(node) == PLIST_REAL && text != scanned.realTexts.end() && !isNumber(text->second))
            dictionary[name] = Value(text->second);
        else
            dictionary[name] = valueOf(node);
    }
    std::free(iterator);
    parsed.dictionary = std::move(dictionary);
    return parsed;
}

// The node stays null; a non-empty element is what makes serialize take the placeholder path.
std::shared_ptr<PropertyList::KeptValue> PropertyList::KeptValue::asWritten(std::string element, std::string kind)
{
    auto kept = std::make_shared<KeptValue>(nullptr, std::move(kind));
    kept->m_element = std::move(element);
    return kept;
}

std::string PropertyList::serialize(const Dictionary& dictionary)
{
    Node root(plist_new_dict());
    // Entries kept as written go out as a placeholder first, then as their own element.
    std::vector<std::pair<std::string, std::string>> asWritten;
    std::uint64_t salt = 0;
    for (const auto& [key, value] : dictionary) {
        if (cannotBeWritten(key, value))
            continue;
        if (auto kept = value.objectAs<KeptValue>(); kept && !kept->element().empty()) {
            // The random salt makes it unlikely that a placeholder matches text among the values.
            // The final 1 bit makes it nonzero, so it is drawn once for the whole call.
            if (!salt)
                salt = std::random_device {}() | (static_cast<std::uint64_t>(std::random_device {}()) << 32) | 1;
            auto placeholder = "dw-kept-" + std::to_string(salt) + "-" + std::to_string(asWritten.size());
            plist_dict_set_item(root.get(), key.c_str(), plist_new_string(placeholder.c_str()));
            // The closing tag is part of the search text, so number 1 cannot match inside number
            // 10.
            asWritten.emplace_back("<string>" + placeholder + "</string>", kept->element());
            continue;
        }
        plist_dict_set_item(root.get(), key.c_str(), makeNode(value));
    }
    char* xml = nullptr;
    std::uint32_t length = 0;
    plist_to_xml(root.get(), &xml, &length);
    std::string text(xml ? xml : "", xml ? length : 0);
    plist_to_xml_free(xml);
    // Runs before the kept elements go back in, so their text is not touched.
    padDateYears(text);
    for (const auto& [placeholder, element] : asWritten) {
        if (auto at = text.find(placeholder); at != std::string::npos)
            text.replace(at, placeholder.size(), element);
    }
    return text;
}

bool PropertyList::canHold(Date date)
{
    return wholeSecondsInRange(date).has_value();
}

std::optional<std::string> PropertyList::cannotBeWritten(const std::string& key, const Value& value)
{
    // The library takes keys and strings as C strings, so a NUL would cut them short.
    if (key.find('\0') != std::string::npos)
        return std::string("the key contains a NUL character");
    if (auto text = value.string(); text && text->find('\0') != std::string::npos)
        return std::string("the text contains a NUL character");
    // An object passes only as a KeptValue, which carries its own written form.
    if (value.isObject() && !value.objectAs<KeptValue>())
        return std::string("an object has no property-list form");
    if (value.isNone())
        return std::string("there is no value");
    if (auto date = value.date(); date && !canHold(*date))
        return ns::format("the date %@ lies outside 1932-12-14 to 2069-01-18, the range the settings file can hold", { value });
    return std::nullopt;
}

}
