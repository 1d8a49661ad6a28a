#pragma once

#include <platform/Clock.h>
#include <platform/Date.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

namespace dw::test {

// A folder of its own for one test, removed with everything in it at the end.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return m_path; }

private:
    std::filesystem::path m_path;
};

// The headless world most tests run in: a manual clock and a settings folder of the test's own
// ($XDG_CONFIG_HOME). Both are in place before the test body reads anything.
class HeadlessTest : public ::testing::Test {
protected:
    HeadlessTest();
    std::shared_ptr<ns::ManualClock> clock;
    TempDir configDir;
};

// A date at that wall-clock time in the system time zone.
ns::Date localDate(int year, int month, int day, int hour, int minute, int second = 0);

std::string readFile(const std::filesystem::path&);
void writeFile(const std::filesystem::path&, const std::string& contents);

}
