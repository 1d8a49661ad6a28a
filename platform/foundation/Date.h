#pragma once

#include <compare>

namespace ns {

// A point in time: seconds since the reference date, 1 January 2001 00:00:00 UTC.
class Date {
public:
    constexpr Date() = default;
    static constexpr Date fromReferenceInterval(double seconds) { return Date(seconds); }
    static constexpr Date fromUnixTime(double seconds) { return Date(seconds - kUnixToReference); }

    // The current date, as the process's clock tells it (see Clock).
    static Date now();

    constexpr double timeIntervalSinceReferenceDate() const { return m_seconds; }
    constexpr double unixTime() const { return m_seconds + kUnixToReference; }
    constexpr double timeIntervalSince(Date other) const { return m_seconds - other.m_seconds; }
    constexpr Date addingTimeInterval(double seconds) const { return Date(m_seconds + seconds); }

    friend constexpr Date operator+(Date d, double seconds) { return d.addingTimeInterval(seconds); }
    friend constexpr double operator-(Date a, Date b) { return a.timeIntervalSince(b); }
    friend constexpr auto operator<=>(Date, Date) = default;

    static constexpr double kUnixToReference = 978307200.0;

private:
    constexpr explicit Date(double seconds) : m_seconds(seconds) { }
    double m_seconds = 0;
};

}
