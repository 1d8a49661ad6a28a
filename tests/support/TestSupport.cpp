#include "TestSupport.h"

#include <platform/foundation/Bundle.h>
#include <platform/foundation/Calendar.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace dw::test {

TempDir::TempDir()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "dusk-warden-test-XXXXXX").string();
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("mkdtemp failed");
    m_path = pattern;
}

TempDir::~TempDir()
{
    std::error_code ignored;
    std::filesystem::remove_all(m_path, ignored);
}

HeadlessTest::HeadlessTest()
    // 2026-03-02 12:00:00 UTC, a Monday; tests move it where they need it.
    : clock(ns::ManualClock::install(ns::Date::fromUnixTime(1772452800)))
{
    setenv("XDG_CONFIG_HOME", configDir.path().c_str(), 1);
    // NOTE: ctest hands the tests only the first variable of their ENVIRONMENT list, so the
    // pinned locale is pinned here as well; a test that needs another sets it in its body.
    setenv("LANG", "en_US.UTF-8", 1);
    unsetenv("LC_ALL");
    unsetenv("LC_TIME");
}

std::filesystem::path HeadlessTest::settingsFile() const
{
    return configDir.path() / "com.norvale.duskwarden.plist";
}

void HeadlessTest::storeSettings(const std::string& entries) const
{
    writeFile(settingsFile(), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>" + entries + "</dict></plist>\n");
}

ns::Date localDate(int year, int month, int day, int hour, int minute, int second)
{
    return ns::Calendar::current().dateFrom(year, month, day, hour, minute, second);
}

std::string readFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream buffer;
    buffer << in.rdbuf();
    return buffer.str();
}

void writeFile(const std::filesystem::path& path, const std::string& contents)
{
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << contents;
}

void useAsMainBundle(const TempDir& folder, const std::vector<std::pair<std::string, std::string>>& files)
{
    writeFile(folder.path() / "Info.plist", "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict/></plist>");
    for (auto& [name, contents] : files)
        writeFile(folder.path() / name, contents);
    ns::Bundle::setMainBundleResourcePath(folder.path());
}

}
