/*
 * Converts between a Dictionary of settings and XML property-list text through the plist library.
 * On the way in, parseDictionary walks the top-level entries and valueOf turns each node into a
 * Value or gives a reason for skipping it. On the way out, serialize asks cannotBeWritten about
 * each entry and lets makeNode build nodes for those that pass. Both directions apply the same
 * date limits. Library objects are freed here, so callers see plain C++ values.
 */
#include <platform/Log.h>
#include <platform/PropertyList.h>

#include <plist/plist.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <memory>

namespace ns {

namespace {

// The library's date operations take 32-bit seconds; it answers dates beyond them with a limit.
constexpr std::int32_t kEarliestSeconds = static_cast<std::int32_t>(PropertyList::kEarliestDate);
// Both limits lie one second inside the 32-bit extremes, so a date that the library answered with
// an extreme is recognised as out of range.
constexpr std::int32_t kLatestSeconds = static_cast<std::int32_t>(PropertyList::kLatestDate);

// Freeing the root node frees the whole tree below it, so just the root is held in a Node.
struct NodeDeleter {
    void operator()(void* node) const { plist_free(static_cast<plist_t>(node)); }
};
using Node = std::unique_ptr<void, NodeDeleter>;

std::optional<double> wholeSecondsInRange(Date date)
{
    // Rounding down keeps the wall-clock minute: 08:59:59.7 stays in 08:59.
    double seconds = std::floor(date.timeIntervalSinceReferenceDate());
    // Written as a negated test so that NaN, which fails both comparisons, is rejected. The
    // conversion to 32 bits in makeNode relies on this check.
    if (!(seconds >= PropertyList::kEarliestDate && seconds <= PropertyList::kLatestDate))
        return std::nullopt;
    return seconds;
}

// Builds a new node that the caller owns. The result is null for no value, an object or a date out
// of range, the same cases that cannotBeWritten reports.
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
        plist_t operator()(const ObjectRef&) const { return nullptr; }
    };
    return std::visit(Visitor {}, value.storage());
}

// Names the kinds that valueOf has no case for; the text is completed there into a reason for
// skipping.
const char* kindName(plist_type type)
{
    switch (type) {
    case PLIST_ARRAY:
        return "an array";
    case PLIST_DICT:
        return "a dictionary";
    case PLIST_UID:
        return "a keyed-archive reference";
    default:
        return "an unknown kind";
    }
}

// The value of one entry, or none and the reason it cannot be one.
Value valueOf(plist_t node, std::string& reason)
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
        // Undoes the cast in makeNode: a stored -1 comes back from the library as
        // 18446744073709551615 and turns into -1 again.
        return Value(static_cast<std::int64_t>(u));
    }
    case PLIST_REAL: {
        double d = 0;
        plist_get_real_val(node, &d);
        return Value(d);
    }
    case PLIST_STRING: {
        std::uint64_t length = 0;
        // The pointer leads into the node's own memory, so the text is copied while the tree still
        // exists.
        const char* text = plist_get_string_ptr(node, &length);
        return Value(text ? std::string(text, length) : std::string());
    }
    case PLIST_DATE: {
        std::int32_t seconds = 0;
        std::int32_t micros = 0;
        plist_get_date_val(node, &seconds, &micros);
        if (seconds < kEarliestSeconds || seconds > kLatestSeconds) {
            reason = "a date outside the range the settings file can hold";
            return {};
        }
        // The fraction arrives separately in microseconds: 10 seconds and 500000 micros give 10.5.
        return Value(Date::fromReferenceInterval(seconds + micros / 1e6));
    }
    case PLIST_DATA: {
        std::uint64_t length = 0;
        auto bytes = reinterpret_cast<const std::uint8_t*>(plist_get_data_ptr(node, &length));
        return Value(bytes ? Data(bytes, bytes + length) : Data());
    }
    default:
        reason = std::string(kindName(plist_get_node_type(node))) + ", which a setting cannot hold";
        return {};
    }
}

}

PropertyList::Parsed PropertyList::parseDictionary(std::string_view bytes)
{
    Parsed parsed;
    if (bytes.empty()) {
        parsed.error = "the file is empty";
        return parsed;
    }
    // The library takes a 32-bit length, and the cast below would cut a larger size short.
    if (bytes.size() > std::numeric_limits<std::uint32_t>::max()) {
        parsed.error = "the file is too large";
        return parsed;
    }
    plist_t rootNode = nullptr;
    plist_from_xml(bytes.data(), static_cast<std::uint32_t>(bytes.size()), &rootNode);
    // Ownership is taken at once so that each return below frees the tree. A null root is how a
    // failed parse shows.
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
        // The key is a copy that must be freed here, while the node still belongs to the tree. A
        // null node marks the end of the dictionary.
        plist_dict_next_item(rootNode, iterator, &key, &node);
        if (!node) {
            std::free(key);
            break;
        }
        std::string name = key ? key : "";
        std::free(key);
        std::string reason;
        Value value = valueOf(node, reason);
        // A none Value means that valueOf refused the entry and filled in the reason. One such
        // entry does not spoil the rest.
        if (!value.isNone())
            dictionary[name] = std::move(value);
        else
            parsed.skipped.push_back({ std::move(name), std::move(reason) });
    }
    std::free(iterator);
    parsed.dictionary = std::move(dictionary);
    return parsed;
}

std::string PropertyList::serialize(const Dictionary& dictionary)
{
    Node root(plist_new_dict());
    for (const auto& [key, value] : dictionary) {
        if (cannotBeWritten(key, value))
            continue;
        // The dictionary takes over the new node, so it is not freed separately. The check above
        // keeps null nodes from getting here.
        plist_dict_set_item(root.get(), key.c_str(), makeNode(value));
    }
    char* xml = nullptr;
    std::uint32_t length = 0;
    plist_to_xml(root.get(), &xml, &length);
    // Copied by length before the library's buffer is released.
    std::string text(xml ? xml : "", xml ? length : 0);
    plist_to_xml_free(xml);
    return text;
}

bool PropertyList::canHold(Date date)
{
    // Shares its test with makeNode, so the two cannot disagree about a date near the limits.
    return wholeSecondsInRange(date).has_value();
}

// Has to cover each case in which makeNode returns null, because serialize passes the node on
// without looking. The reason is worded to follow a colon in a log line.
std::optional<std::string> PropertyList::cannotBeWritten(const std::string& key, const Value& value)
{
    // The library takes keys and strings as C strings, so a NUL would cut them short.
    if (key.find('\0') != std::string::npos)
        return std::string("the key contains a NUL character");
    if (auto text = value.string(); text && text->find('\0') != std::string::npos)
        return std::string("the text contains a NUL character");
    if (value.isObject())
        return std::string("an object has no property-list form");
    if (value.isNone())
        return std::string("there is no value");
    if (auto date = value.date(); date && !canHold(*date))
        return ns::format("the date %@ lies outside 1932-12-14 to 2069-01-18, the range the settings file can hold", { value });
    return std::nullopt;
}

}
