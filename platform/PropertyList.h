#pragma once

#include <platform/Value.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ns {

// The XML property-list form of a dictionary of values: boolean, integer, real, date, data and
// string elements. Objects have no such form.
class PropertyList {
public:
    struct SkippedEntry {
        std::string key;
        std::string reason;
    };

    struct Parsed {
        // None when the bytes are not a property list with a dictionary at the top; `error` says why.
        std::optional<Dictionary> dictionary;
        std::string error;
        // Entries of the dictionary that a Value cannot hold; they are not in `dictionary`.
        std::vector<SkippedEntry> skipped;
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
};

}
