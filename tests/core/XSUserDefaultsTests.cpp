/*
 * Runs the settings object against a settings file and an autostart entry on disk, and compares
 * what the getters return with what the store, the files and the log hold. Tests that need stored
 * values write the settings file before they create the object, because the tint colour and start
 * at login are dealt with during creation, while keys such as the colour option are checked when
 * read. Log lines are therefore captured separately for creation and for later reads. Saving is
 * delayed, so a test that looks at the file runs the main loop or synchronizes first.
 */
#include "../support/TestSupport.h"

#include <core/ColorUtilities.h>
#include <core/XSUserDefaults.h>

#include <platform/foundation/Calendar.h>
#include <platform/foundation/UserDefaults.h>
#include <platform/foundation/LoginItems.h>
#include <platform/foundation/RunLoop.h>

#include <cstdio>
#include <filesystem>

using namespace dw::test;
namespace fs = std::filesystem;

namespace {

class SettingsTest : public HeadlessTest {
protected:
    fs::path autostartEntry() const { return configDir.path() / "autostart" / "com.norvale.duskwardhelper.desktop"; }

    // The capture covers creation alone, so lines logged by later reads need a capture of their
    // own. It ends before returning because GoogleTest allows one stderr capture at a time.
    std::shared_ptr<XSUserDefaults> settingsCapturingLog(std::string& log)
    {
        testing::internal::CaptureStderr();
        auto settings = XSUserDefaults::standardUserDefaults();
        log = testing::internal::GetCapturedStderr();
        return settings;
    }
    // Goes through the current calendar, so the day that comes with a time of day plays no part in
    // the comparison. The date must be present.
    static int hourOf(const std::optional<ns::Date>& date) { return ns::Calendar::current().components(*date).hour; }
    static int minuteOf(const std::optional<ns::Date>& date) { return ns::Calendar::current().components(*date).minute; }
};

TEST_F(SettingsTest, AnEmptyDomainReadsTheRegisteredDefaults)
{
    auto settings = XSUserDefaults::standardUserDefaults();
    EXPECT_TRUE(settings->isEnabled());
    EXPECT_FALSE(settings->showIconInDock());
    EXPECT_FALSE(settings->hideWindowOnStartup());
    EXPECT_FALSE(settings->scheduleEnabled());
    EXPECT_FALSE(settings->startAtLogin());
    EXPECT_EQ(settings->colorOption(), 4);
    EXPECT_EQ(settings->screenUID(), -1);
    // This is the float 0.2 widened to double. A comparison with the double 0.2 would fail.
    EXPECT_EQ(settings->alphaValue(), 0.20000000298023224) << "registered single-precision";
    EXPECT_EQ(hourOf(settings->startTime()), 8);
    EXPECT_EQ(minuteOf(settings->startTime()), 0);
    EXPECT_EQ(hourOf(settings->endTime()), 17);
    EXPECT_EQ(minuteOf(settings->endTime()), 0);
    ASSERT_TRUE(settings->tintColor());
    // The registered colour option and the registered tint agree: both point at swatch 4.
    EXPECT_TRUE(settings->tintColor()->isEqual(*nv_defaultColors()[4]));

    auto& store = ns::UserDefaults::standardUserDefaults();
    // The tint colour is the exception among the defaults: creating the object stores it, while
    // the others show through from the registered values without entering the persistent domain.
    EXPECT_TRUE(store.persistentDomain().contains("tintColor")) << "written back at creation";
    EXPECT_FALSE(store.persistentDomain().contains("startAtLogin"));
    EXPECT_FALSE(store.persistentDomain().contains("isEnabled")) << "defaults are never written";
    // The write made at creation is still pending here. The loop has to run for the save delay
    // before the file can be expected.
    ns::RunLoop::main().runFor(ns::UserDefaults::kSaveDelay);
    EXPECT_TRUE(fs::exists(settingsFile()));
    EXPECT_FALSE(fs::exists(autostartEntry()));
}

// A stored YES enables the helper again at each creation, unless the desktop has turned the entry
// off or deleted it since: then start at login is off (said once), the entry stays as the desktop
// left it, and only switching start at login on again writes it anew.
struct StoredEntry {
    const char* name;
    // The line that ends the entry found on disk, or nullopt when there is no entry file at all.
    std::optional<std::string> lastLine;
    // Whether start at login is still on once the settings object has been created.
    bool stays;
};

class StoredStartAtLoginTest : public SettingsTest, public testing::WithParamInterface<StoredEntry> { };

TEST_P(StoredStartAtLoginTest, EnablesTheHelperAgainUnlessTheDesktopTurnedItOff)
{
    const auto& c = GetParam();
    // Stored before creation, since the comparison with the autostart entry happens while the
    // object is created.
    storeSettings("<key>startAtLogin</key><true/>");
    std::optional<std::string> entry;
    if (c.lastLine) {
        // The old Exec path marks the entry: if it is gone afterwards, the file was written anew,
        // and if the text is identical, it was left alone.
        entry = "[Desktop Entry]\nType=Application\nName=Dusk Warden\nExec=\"/old/place\"\n" + *c.lastLine + "\n";
        writeFile(autostartEntry(), *entry);
    }
    std::string log;
    auto settings = settingsCapturingLog(log);
    EXPECT_EQ(settings->startAtLogin(), c.stays);
    // The store has to agree with the getter, so a start at login that was turned off is corrected
    // in the stored value too.
    EXPECT_EQ(ns::UserDefaults::standardUserDefaults().boolForKey("startAtLogin"), c.stays);
    if (c.stays) {
        EXPECT_EQ(log, "");
        EXPECT_EQ(readFile(autostartEntry()).find("/old/place"), std::string::npos) << "written anew for this program";
        return;
    }
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
    EXPECT_NE(log.find("Start at login is off"), std::string::npos) << log;
    if (entry) {
        EXPECT_EQ(readFile(autostartEntry()), *entry) << "left as the desktop wrote it";
    } else {
        EXPECT_FALSE(fs::exists(autostartEntry())) << "not written again";
    }
    // The setting reads false by now, so true counts as a change and the entry is written, even
    // over one that says Hidden=true.
    settings->setStartAtLogin(true);
    EXPECT_EQ(ns::loginItemState(XSUserDefaults::HelperBundleIdentifier), ns::LoginItemState::Enabled);
}

// The desktop can switch an entry off in two ways, Hidden=true or the GNOME key set to false, and
// both count. The names become part of the test names, where GoogleTest accepts no spaces.
INSTANTIATE_TEST_SUITE_P(Settings, StoredStartAtLoginTest,
    testing::Values(StoredEntry { "Enabled", "X-GNOME-Autostart-enabled=true", true }, StoredEntry { "Hidden", "Hidden=true", false },
        StoredEntry { "SwitchedOff", "X-GNOME-Autostart-enabled=false", false }, StoredEntry { "Deleted", std::nullopt, false }),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SettingsTest, AStoredNoLeavesTheHelperAlone)
{
    // A stored NO causes no removal at creation. An entry is deleted only when the setting changes
    // from on to off.
    storeSettings("<key>startAtLogin</key><false/>");
    writeFile(autostartEntry(), "[Desktop Entry]\n"); // whatever is there stays
    auto settings = XSUserDefaults::standardUserDefaults();
    EXPECT_FALSE(settings->startAtLogin());
    EXPECT_TRUE(fs::exists(autostartEntry()));
}

TEST_F(SettingsTest, StartAtLoginWritesOnlyChangesAndLogsARefusal)
{
    auto settings = XSUserDefaults::standardUserDefaults();
    settings->setStartAtLogin(true);
    EXPECT_TRUE(fs::exists(autostartEntry()));
    settings->setStartAtLogin(false);
    EXPECT_FALSE(fs::exists(autostartEntry()));

    // Writing the current value touches nothing: no write, no helper call, no log line.
    writeFile(autostartEntry(), "kept");
    // With the entry put back and the settings file gone, a helper call would show as a missing
    // entry and an immediate write as a file that reappears.
    fs::remove(settingsFile());
    testing::internal::CaptureStderr();
    settings->setStartAtLogin(false);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_TRUE(fs::exists(autostartEntry()));
    EXPECT_FALSE(fs::exists(settingsFile()));

    // An autostart folder that cannot be made: the change is refused and said, and still kept.
    fs::remove_all(configDir.path() / "autostart");
    // A plain file in the folder's place blocks its creation whatever rights the test runs with,
    // which taking away permissions would not do for root.
    writeFile(configDir.path() / "autostart", "not a folder");
    struct Case {
        bool flag;
        const char* word;
    };
    // The order matters. The setting is false at this point, so true is a change, and after it
    // false is a change again. In the other order the first call would match the current value and
    // do nothing.
    for (auto c : { Case { true, "add" }, Case { false, "remove" } }) {
        if (!c.flag)
            writeFile(configDir.path() / "autostart", "still not a folder");
        testing::internal::CaptureStderr();
        settings->setStartAtLogin(c.flag);
        std::string log = testing::internal::GetCapturedStderr();
        if (c.flag) {
            EXPECT_NE(log.find(std::string("DEBUG: Could not ") + c.word + " com.norvale.duskwardhelper to the login items\n"), std::string::npos) << log;
            EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1);
        }
        EXPECT_EQ(settings->startAtLogin(), c.flag);
        EXPECT_EQ(ns::UserDefaults::standardUserDefaults().boolForKey("startAtLogin"), c.flag);
    }
}

TEST_F(SettingsTest, RemovingAStartTimeShowsTheRegisteredOneThrough)
{
    auto settings = XSUserDefaults::standardUserDefaults();
    // 21:30 differs from the registered 8:00 in both hour and minute, so a leftover of either
    // would be noticed.
    settings->setStartTime(localDate(2026, 3, 2, 21, 30));
    EXPECT_EQ(hourOf(settings->startTime()), 21);
    // An empty time removes the key instead of storing a value for it. That is what lets the
    // registered time be found again.
    settings->setStartTime(std::nullopt);
    EXPECT_FALSE(ns::UserDefaults::standardUserDefaults().persistentDomain().contains("startTime"));
    EXPECT_EQ(hourOf(settings->startTime()), 8);
    EXPECT_EQ(minuteOf(settings->startTime()), 0);
}

TEST_F(SettingsTest, ATimeOfDayOnADayTheFileCannotHoldKeepsItsTime)
{
    auto settings = XSUserDefaults::standardUserDefaults();
    // The registered default's day, with the time changed, as a time picker gives it back.
    auto picked = ns::Calendar::current().dateFrom(0, 0, 0, 21, 45, 0);
    settings->setStartTime(picked);
    ns::UserDefaults::synchronizeStandardUserDefaults();
    // A second store opened on the same file reads what was really written, not the value the
    // shared store still has in memory.
    ns::UserDefaults reread(settingsFile());
    auto stored = reread.dateForKey("startTime");
    ASSERT_TRUE(stored) << "written to the file";
    // Only the hour and minute are compared, because the day may have to change to fit the file's
    // date format.
    EXPECT_EQ(hourOf(stored), 21);
    EXPECT_EQ(minuteOf(stored), 45);
    // Here the whole date is compared: an ordinary day must not be moved along with the time.
    auto today = localDate(2026, 3, 2, 6, 30);
    settings->setEndTime(today);
    EXPECT_EQ(settings->endTime(), today) << "a date the file can hold is stored unchanged";
}

TEST_F(SettingsTest, StoredSettingsAnnounceTheirChangesButColourAndStartAtLoginDoNot)
{
    auto settings = XSUserDefaults::standardUserDefaults();
    auto recorder = std::make_shared<Announcements>();
    // All five keys are observed and all five are changed below, so the two missing from the
    // result were kept silent and not merely left untouched.
    for (auto key : { "isEnabled", "screenUID", "alphaValue", "tintColor", "startAtLogin" })
        settings->addObserver(recorder, key, ns::KeyValueObservingOptionNew, nullptr);
    settings->setIsEnabled(false);
    // 0x0610 is 1552 in decimal, which is how the recorder shows it.
    settings->setScreenUID(0x0610);
    settings->setAlphaValue(0.5);
    settings->setTintColor(nv_defaultColors()[1]);
    settings->setStartAtLogin(true);
    EXPECT_EQ(recorder->seen, (std::vector<std::string> { "isEnabled=0", "screenUID=1552", "alphaValue=0.5" }));
}

TEST_F(SettingsTest, TheColourIsTheOneInMemory)
{
    auto settings = XSUserDefaults::standardUserDefaults();
    auto red = nv_defaultColors()[0];
    settings->setTintColor(red);
    // Compared directly and not with isEqual: the getter hands back the colour that was set,
    // without a trip through its archived form.
    EXPECT_EQ(settings->tintColor(), red);
    // Another process writes the setting afterwards: not seen.
    ns::UserDefaults::standardUserDefaults().setObject("tintColor", ns::archiveColor(*nv_defaultColors()[3]));
    EXPECT_EQ(settings->tintColor(), red);
}

TEST_F(SettingsTest, StoredValuesOfTheWrongKindFallBackToTheirDefaultsWithOneLogLine)
{
    // Four keys of the wrong kind. The tint colour is unpacked at creation, so its complaint is in
    // the first log, and the other three complain when they are first read.
    storeSettings("<key>tintColor</key><data>bm90IGEgY29sb3VyIGF0IGFsbA==</data>"
                     "<key>colorOption</key><string>purple</string>"
                     "<key>screenUID</key><date>2026-01-01T00:00:00Z</date>"
                     "<key>isEnabled</key><string>maybe</string>");
    std::string log;
    auto settings = settingsCapturingLog(log);
    EXPECT_TRUE(settings->tintColor()->isEqual(*nv_defaultColors()[4]));
    EXPECT_NE(log.find("tintColor"), std::string::npos) << log;

    testing::internal::CaptureStderr();
    EXPECT_EQ(settings->colorOption(), 4);
    EXPECT_EQ(settings->screenUID(), -1);
    EXPECT_TRUE(settings->isEnabled());
    EXPECT_EQ(settings->screenUID(), -1);
    log = testing::internal::GetCapturedStderr();
    // Four reads of three keys, with screenUID read twice, give three lines.
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 3) << "one line per key, however often it is read:\n" << log;
    EXPECT_NE(log.find("\"colorOption\""), std::string::npos);
    EXPECT_NE(log.find("\"screenUID\""), std::string::npos);
}

// startAtLogin of every kind that is not a boolean, beside a colour option out of range.
class WrongStartAtLoginTest : public SettingsTest, public testing::WithParamInterface<const char*> { };

TEST_P(WrongStartAtLoginTest, ReadsAsNoAndEachKeyLogsOneLine)
{
    // Two different faults: a value of the wrong kind reads as the default, while an integer out
    // of range is reported but still returned.
    storeSettings(std::string("<key>startAtLogin</key>") + GetParam() + "<key>colorOption</key><integer>9</integer>");
    std::string log;
    auto settings = settingsCapturingLog(log);
    EXPECT_FALSE(settings->startAtLogin());
    EXPECT_FALSE(fs::exists(autostartEntry()));

    testing::internal::CaptureStderr();
    EXPECT_EQ(settings->colorOption(), 9) << "kept as stored: no swatch is selected";
    EXPECT_EQ(settings->colorOption(), 9);
    // Appended to the creation log, so the count of two covers both: one line for startAtLogin
    // from creation and one for colorOption from its two reads.
    log += testing::internal::GetCapturedStderr();
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 2) << log;
    EXPECT_NE(log.find("\"startAtLogin\" holds"), std::string::npos) << log;
    EXPECT_NE(log.find("\"colorOption\" holds the integer 9 where an integer from 0 to 7 belongs"), std::string::npos) << log;
}

INSTANTIATE_TEST_SUITE_P(Settings, WrongStartAtLoginTest,
    testing::Values("<string>YES</string>", "<date>2026-01-01T00:00:00Z</date>", "<data>AQI=</data>", "<array><true/></array>",
        "<dict><key>a</key><true/></dict>"));

struct StoredOpacity {
    const char* name;
    // The property list element as it goes into the file, spaces included.
    const char* element;
    // What the store reads back afterwards, as a log line shows it; none for an opacity in range.
    const char* keptAs;
    // What the getter returns: the stored number if it is in range, otherwise the registered
    // default.
    double read;
};

// GoogleTest finds this by overload and uses it in failure messages. Without it the struct would
// be printed as raw bytes.
void PrintTo(const StoredOpacity& opacity, std::ostream* out)
{
    *out << opacity.name;
}

class StoredOpacityTest : public SettingsTest, public testing::WithParamInterface<StoredOpacity> { };

TEST_P(StoredOpacityTest, OnlyAFiniteOpacityFromZeroToOneIsUsed)
{
    const auto& c = GetParam();
    storeSettings(std::string("<key>alphaValue</key>") + c.element);
    auto settings = XSUserDefaults::standardUserDefaults();

    testing::internal::CaptureStderr();
    // Read twice so that the count below shows the complaint is made once and not at each read.
    EXPECT_EQ(settings->alphaValue(), c.read);
    EXPECT_EQ(settings->alphaValue(), c.read);
    std::string log = testing::internal::GetCapturedStderr();
    if (!c.keptAs) {
        EXPECT_EQ(log, "");
        return;
    }
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
    EXPECT_NE(log.find("\"alphaValue\""), std::string::npos) << log;
    EXPECT_NE(log.find(c.keptAs), std::string::npos) << log;
    // The file keeps what the user wrote, through the rewrite that stores the colour.
    EXPECT_EQ(ns::UserDefaults(settingsFile()).objectForKey("alphaValue").description(), c.keptAs);
}

// Both ends of the range are accepted, so 0 and 1 are used as they are. 1e308 is finite but above
// 1 and falls back, as does text inside a real element. Spaces around a number do no harm.
INSTANTIATE_TEST_SUITE_P(Settings, StoredOpacityTest,
    testing::Values(StoredOpacity { "NaN", "<real>nan</real>", "nan", 0.20000000298023224 },
        StoredOpacity { "Infinity", "<real>+infinity</real>", "inf", 0.20000000298023224 },
        StoredOpacity { "MinusInfinity", "<real>-infinity</real>", "-inf", 0.20000000298023224 },
        StoredOpacity { "Huge", "<real>1e308</real>", "1e+308", 0.20000000298023224 },
        StoredOpacity { "Five", "<real>5</real>", "5", 0.20000000298023224 },
        StoredOpacity { "Negative", "<real>-0.5</real>", "-0.5", 0.20000000298023224 },
        StoredOpacity { "Text", "<real>abc</real>", "abc", 0.20000000298023224 },
        StoredOpacity { "Zero", "<real>0</real>", nullptr, 0.0 },
        StoredOpacity { "One", "<real>1.0</real>", nullptr, 1.0 },
        StoredOpacity { "Half", "<real> 0.5 </real>", nullptr, 0.5 }),
    [](const testing::TestParamInfo<StoredOpacity>& info) { return info.param.name; });

TEST_F(SettingsTest, TheSettingsFileIsAPropertyListOtherReadersUnderstand)
{
    // The probe imports plistlib itself, so a Python without that module skips the test as well.
    if (std::system("python3 -c 'import plistlib' 2>/dev/null") != 0)
        GTEST_SKIP() << "python3 is not installed";
    auto settings = XSUserDefaults::standardUserDefaults();
    settings->setIsEnabled(false);
    settings->setColorOption(2);
    // This and the opacity equal their registered defaults, yet the script expects both in the
    // file: setting a value stores it even if nothing would read differently.
    settings->setScreenUID(-1);
    settings->setAlphaValue(0.20000000298023224);
    settings->setStartTime(localDate(2026, 3, 2, 22, 15));
    // Saves at once, as the script is a separate process and sees only the file.
    ns::UserDefaults::synchronizeStandardUserDefaults();

    auto script = configDir.path() / "check.py";
    // Types are compared exactly because Python's bool is a kind of int, so a boolean would pass
    // an isinstance check. plistlib returns dates without a time zone, and marking them as UTC
    // makes the timestamp independent of the local zone. The tint colour was never set here: it
    // comes from the write at creation.
    writeFile(script, R"(import plistlib, sys, datetime
d = plistlib.load(open(sys.argv[1], 'rb'))
assert d['isEnabled'] is False, d
assert type(d['colorOption']) is int and d['colorOption'] == 2, d
assert type(d['screenUID']) is int and d['screenUID'] == -1, d
assert type(d['alphaValue']) is float and d['alphaValue'] == 0.20000000298023224, d
assert isinstance(d['startTime'], datetime.datetime), d
assert d['startTime'].replace(tzinfo=datetime.timezone.utc).timestamp() == float(sys.argv[2]), (d['startTime'], sys.argv[2])
assert type(d['tintColor']) is bytes and len(d['tintColor']) > 0, d
)");
    // The local 22:15 is passed as whole seconds since 1970, so the script compares instants and
    // needs no knowledge of the test's time zone.
    auto command = "python3 " + script.string() + " " + settingsFile().string() + " "
        + std::to_string(static_cast<long long>(localDate(2026, 3, 2, 22, 15).unixTime()));
    // A failed assert ends Python with a nonzero status, which is what is checked here.
    EXPECT_EQ(std::system(command.c_str()), 0);
}

}
