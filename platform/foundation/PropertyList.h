#pragma once

#include <platform/foundation/Object.h>
#include <platform/foundation/Value.h>

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ns {

// The XML property-list form of a dictionary of values: boolean, integer, real, date, data and
// string elements. Other objects have no such form.
class PropertyList {
public:
    // An entry of a kind that a setting does not hold (an array, a dictionary, a date the library
    // cannot represent), kept as it was read so that a rewrite of the file writes it back.
    class KeptValue final : public Object {
        NS_OBJECT(KeptValue, Object)
    public:
        KeptValue(std::shared_ptr<void> node, std::string kind) : m_node(std::move(node)), m_kind(std::move(kind)) { }
        // An entry the library cannot hold at all (text with a NUL character), kept as the very
        // element the file had and written back so.
        static std::shared_ptr<KeptValue> asWritten(std::string element, std::string kind);
        // "an array", "a dictionary", ...
        std::string description() const override { return m_kind; }
        const std::shared_ptr<void>& node() const { return m_node; }
        // The element as the file had it, for an entry kept as written; empty otherwise.
        const std::string& element() const { return m_element; }

    private:
        std::shared_ptr<void> m_node;
        std::string m_kind;
        std::string m_element;
    };

    struct Parsed {
        // None when the bytes are not a property list with a dictionary at the top; `error` says why.
        // Entries that a Value cannot hold are KeptValue objects; a <real> whose text is not a
        // number is its text, a string.
        std::optional<Dictionary> dictionary;
        std::string error;
        // Keys of entries kept as the file wrote them (see KeptValue::asWritten).
        std::vector<std::string> keptAsWritten;
    };

    // UTF-8, with or without a byte-order mark, or UTF-16 (either byte order).
    static Parsed parseDictionary(std::string_view bytes);

    // Entries whose value cannotBeWritten are left out. Dates have four-digit years.
    static std::string serialize(const Dictionary&);

    // Why the entry has no place in a property-list file, or none when it has.
    static std::optional<std::string> cannotBeWritten(const std::string& key, const Value&);

    // Whether a date is within the range below.
    static bool canHold(Date);

    // Dates are kept to the whole second, and only within about 68 years of 2001 (1932-12-14 to
    // 2069-01-18): the range of the property-list library's date operations.
    static constexpr double kEarliestDate = -2147483647.0;
    static constexpr double kLatestDate = 2147483646.0;

    // Deeper files are refused before the library sees them: its reader recurses once per level.
    static constexpr std::size_t kMaximumDepth = 256;
};

}
