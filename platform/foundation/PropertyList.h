#pragma once

#include <platform/foundation/Object.h>
#include <platform/foundation/Value.h>

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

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
        // "an array", "a dictionary", ...
        std::string description() const override { return m_kind; }
        const std::shared_ptr<void>& node() const { return m_node; }

    private:
        std::shared_ptr<void> m_node;
        std::string m_kind;
    };

    struct Parsed {
        // None when the bytes are not a property list with a dictionary at the top; `error` says why.
        // Entries that a Value cannot hold are KeptValue objects; a <real> whose text is not a
        // number is its text, a string.
        std::optional<Dictionary> dictionary;
        std::string error;
    };

    static Parsed parseDictionary(std::string_view bytes);

    // Entries whose value cannotBeWritten are left out.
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
