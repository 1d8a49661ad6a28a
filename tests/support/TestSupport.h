#pragma once

#include <platform/foundation/Clock.h>
#include <platform/foundation/Date.h>
#include <platform/foundation/Object.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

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

    // The program's settings file in that folder.
    std::filesystem::path settingsFile() const;
    // Writes the settings file as an earlier run would have left it: `entries` are the <key> and
    // value elements of its dictionary.
    void storeSettings(const std::string& entries) const;

    std::shared_ptr<ns::ManualClock> clock;
    TempDir configDir;
};

// Records what an object announces to it, as "key=value".
class Announcements : public ns::Object {
    NS_OBJECT(Announcements, ns::Object)
public:
    std::vector<std::string> seen;
    void observeValueForKeyPath(const std::string& key, ns::Object&, const ns::KeyValueChange& change, const void*) override
    {
        seen.push_back(key + "=" + change.newValue.description());
    }
    std::vector<std::string> take() { return std::exchange(seen, {}); }
};

// A date at that wall-clock time in the system time zone.
ns::Date localDate(int year, int month, int day, int hour, int minute, int second = 0);

// Makes `folder` the main bundle's resources: an empty Info.plist and the files given by name.
void useAsMainBundle(const TempDir& folder, const std::vector<std::pair<std::string, std::string>>& files);

std::string readFile(const std::filesystem::path&);
void writeFile(const std::filesystem::path&, const std::string& contents);

}
