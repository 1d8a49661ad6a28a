#pragma once

#include <platform/foundation/Date.h>

#include <memory>
#include <string>

namespace ns {

// Formats the time of a date in the short time style of the user's locale (LC_ALL, LC_TIME, then
// LANG), with no date part, in the system time zone: "8:00 AM" in en_US, "08:00" in de_DE.
class DateFormatter {
public:
    DateFormatter();
    ~DateFormatter();
    DateFormatter(DateFormatter&&) noexcept;
    DateFormatter& operator=(DateFormatter&&) noexcept;

    // UTF-8; empty when the locale's format cannot be made.
    std::string stringFromDate(Date) const;

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

}
