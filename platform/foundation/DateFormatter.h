#pragma once

#include <platform/foundation/Date.h>

#include <cstddef>
#include <memory>
#include <string>

namespace ns {

// Formats the time of a date in the short time style of the user's locale (LC_ALL, LC_TIME, then
// LANG), with no date part, in the system time zone: "8:00 AM" in en_US, "08:00" in de_DE. The
// POSIX locale ("C", "POSIX", none set) counts 24 hours: "17:05".
class DateFormatter {
public:
    DateFormatter();
    ~DateFormatter();
    DateFormatter(DateFormatter&&) noexcept;
    DateFormatter& operator=(DateFormatter&&) noexcept;

    // UTF-8; empty when the locale's format cannot be made.
    std::string stringFromDate(Date) const;

    // The formatted time with where its parts stand: byte ranges of the UTF-8 text, empty (start
    // equal to end) for a part the style does not show.
    struct Range {
        std::size_t start = 0;
        std::size_t end = 0;
        bool isEmpty() const { return start == end; }
    };
    struct Parts {
        std::string text;
        Range hour;
        Range minute;
        Range dayPeriod;
    };
    Parts partsFromDate(Date) const;

    // Whether the style counts the hours of each half of the day and shows the day period.
    bool usesDayPeriod() const;
    // The locale's names of the two halves of the day ("AM" and "PM" in en_US).
    std::string amSymbol() const;
    std::string pmSymbol() const;

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

}
