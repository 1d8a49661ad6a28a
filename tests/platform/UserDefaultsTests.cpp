/*
 * Tests the UserDefaults settings store and the property-list file behind it, including files that
 * are damaged, linked, read-only or cut off by a killed writer. A change is visible in memory at
 * once and reaches the disk through synchronize, through the run loop once kSaveDelay has passed
 * without another change, or when the store is destroyed. Tests therefore judge the disk through a
 * second store, PropertyList or the raw bytes, because the first store would answer from memory.
 * Troubles are reported on standard error, which logLinesOf captures.
 */
#include "../support/TestSupport.h"

#include <platform/foundation/PropertyList.h>
#include <platform/foundation/UserDefaults.h>
#include <platform/foundation/RunLoop.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <limits>
#include <random>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace ns;
namespace fs = std::filesystem;
using dw::test::readFile;
using dw::test::writeFile;

namespace {

class UserDefaultsTest : public dw::test::HeadlessTest {
protected:
    // Only a path: no file is there until a test or a save makes one.
    fs::path file = configDir.path() / "settings.plist";

    // Runs f and returns what it wrote to standard error, one entry per line. Text after the last
    // newline is dropped, so an unfinished line is not counted. Captures cannot be nested, so f
    // must not call this again.
    template<class F>
    static std::vector<std::string> logLinesOf(F&& f)
    {
        testing::internal::CaptureStderr();
        f();
        std::string text = testing::internal::GetCapturedStderr();
        std::vector<std::string> lines;
        std::size_t start = 0;
        for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
            lines.push_back(text.substr(start, end - start));
        return lines;
    }
};

// 2026-03-02 13:00:00 in Berlin, the fixture's clock.
constexpr const char* kDamagedSuffix = ".damaged-20260302-130000";

// Reserves the full size first, because one caller asks for 200,000 copies of a seven-character
// tag, 1.4 million bytes.
std::string repeated(const std::string& text, int times)
{
    std::string all;
    all.reserve(text.size() * static_cast<std::size_t>(times));
    for (int i = 0; i < times; ++i)
        all += text;
    return all;
}

// Seconds since 1970 in UTC. 1772452800, used in several tests, is 2026-03-02 12:00:00 UTC.
Date unixDate(double seconds)
{
    return Date::fromUnixTime(seconds);
}

TEST_F(UserDefaultsTest, RegisteredDefaultsShowThroughAndAreNeverWritten)
{
    UserDefaults defaults(file);
    // 0.2f widened to double is 0.20000000298023224, which is why the check below can compare
    // exactly.
    defaults.registerDefaults({ { "isEnabled", true }, { "screenUID", -1 }, { "alphaValue", static_cast<double>(0.2f) } });
    // A second registration adds to the first; the three earlier keys must still answer.
    defaults.registerDefaults({ { "colorOption", 4 } });

    EXPECT_TRUE(defaults.boolForKey("isEnabled"));
    EXPECT_EQ(defaults.integerForKey("screenUID"), -1);
    EXPECT_EQ(defaults.doubleForKey("alphaValue"), 0.20000000298023224);
    EXPECT_EQ(defaults.integerForKey("colorOption"), 4);
    // A key neither set nor registered has no object, and the typed getter turns that into false.
    EXPECT_TRUE(defaults.objectForKey("scheduleEnabled").isNone());
    EXPECT_FALSE(defaults.boolForKey("scheduleEnabled"));
    EXPECT_FALSE(fs::exists(file));

    defaults.setBool("showIconInDock", true);
    defaults.synchronize();
    // The file holds the one value that was set and none of the four registered ones.
    EXPECT_EQ(UserDefaults(file).persistentDomain(), (Dictionary { { "showIconInDock", true } }));
}

TEST_F(UserDefaultsTest, EveryKindIsWrittenAndReadBackByASecondStore)
{
    // Holds each byte value from 0 to 255 once, so an encoding that loses or alters one of them
    // shows.
    Data everyByte(256);
    for (int i = 0; i < 256; ++i)
        everyByte[i] = static_cast<std::uint8_t>(i);
    // readBack is separate because a value may lose precision in the file; only the "fraction"
    // case differs, where 0.75 of a second is dropped.
    struct Case {
        const char* key;
        Value written;
        Value readBack;
    };
    // The list goes for the edges of each kind: both ends of the 64-bit range, the smallest
    // positive double, text with markup characters and "]]>", empty text and data, and a date in
    // 1950, which has a negative offset.
    const std::vector<Case> cases = {
        { "yes", true, true },
        { "no", false, false },
        { "minusOne", -1, -1 },
        { "zero", 0, 0 },
        { "int64Min", std::numeric_limits<std::int64_t>::min(), std::numeric_limits<std::int64_t>::min() },
        { "int64Max", std::numeric_limits<std::int64_t>::max(), std::numeric_limits<std::int64_t>::max() },
        { "alpha", 0.20000000298023224, 0.20000000298023224 },
        { "smallest", 5e-324, 5e-324 },
        { "negativeReal", -1.5, -1.5 },
        { "text", "Grüße <&> \"x\" ]]>", "Grüße <&> \"x\" ]]>" },
        { "emptyText", "", "" },
        { "date", unixDate(1772452800), unixDate(1772452800) },
        { "before2001", unixDate(-631152000), unixDate(-631152000) },
        // Whole seconds only, rounded down so the minute stays.
        { "fraction", unixDate(1772452800.75), unixDate(1772452800) },
        { "data", everyByte, everyByte },
        { "emptyData", Data {}, Data {} },
    };

    UserDefaults writer(file);
    Dictionary expected;
    for (const auto& c : cases) {
        writer.setObject(c.key, c.written);
        expected[c.key] = c.readBack;
    }
    // Written once the values are still, with no synchronize.
    RunLoop::main().runFor(UserDefaults::kSaveDelay);
    // A new store has nothing in memory, so all it answers comes from the file.
    UserDefaults reader(file);
    EXPECT_EQ(reader.persistentDomain(), expected);
    EXPECT_EQ(reader.integerForKey("minusOne"), -1);
    EXPECT_EQ(reader.doubleForKey("alpha"), 0.20000000298023224);
    EXPECT_EQ(reader.dateForKey("date"), unixDate(1772452800));
    EXPECT_EQ(reader.dataForKey("data"), everyByte);
    EXPECT_EQ(reader.stringForKey("text"), "Grüße <&> \"x\" ]]>");
}

// What the file holds under `key`, or none when there is no file.
std::optional<Value> savedValue(const fs::path& file, const std::string& key)
{
    // There are three outcomes: nullopt without a file, an empty Value when the file does not
    // parse or lacks the key, and otherwise the value. Callers use the first to tell "not saved
    // yet" from "saved without it".
    if (!fs::exists(file))
        return std::nullopt;
    // Parsed directly and not through a second UserDefaults, since opening a store also moves
    // damaged files aside and removes leftover temporary ones.
    auto parsed = PropertyList::parseDictionary(readFile(file));
    if (!parsed.dictionary || !parsed.dictionary->contains(key))
        return Value();
    return parsed.dictionary->at(key);
}

TEST_F(UserDefaultsTest, ADragIsSavedOnceWhenItsValueIsStill)
{
    // A drag: a new value every 60 ms for 2.34 s, seen at once by every reader, then a pause of
    // 0.29 s and one more step; each save shows as a new value in the file, looked at every 10 ms.
    UserDefaults defaults(file);
    const Date start = Date::now();
    std::vector<std::pair<double, double>> saves;
    auto wait = [&](int hundredths) {
        for (int i = 0; i < hundredths; ++i) {
            RunLoop::main().runFor(0.01);
            auto saved = savedValue(file, "alphaValue");
            // Notes a save only when the value differs from the last one seen, so many looks at
            // the same file count once.
            if (saved && (saves.empty() || saves.back().second != saved->doubleValue()))
                saves.emplace_back(Date::now() - start, saved->doubleValue());
        }
    };
    // Forty steps of 0.06 s take 2.4 s. Each new value comes long before the quiet time is over
    // and starts it again, so nothing is written during the drag.
    for (int step = 0; step < 40; ++step) {
        defaults.setDouble("alphaValue", step / 100.0);
        EXPECT_EQ(defaults.doubleForKey("alphaValue"), step / 100.0);
        wait(6);
    }
    // The last step was at 2.34 s. Its own 0.06 s and these 0.23 s make 0.29 s, just short of the
    // 0.3 s that would save it. The next value is set at 2.63 s and is therefore due at 2.93 s.
    wait(23);
    defaults.setDouble("alphaValue", 0.5);
    // Two more seconds, far beyond the delay, so that an unwanted second save would be seen.
    wait(200);
    // 0.3 s after the last change, and only then.
    const std::vector<std::pair<double, double>> expected = { { 2.93, 0.5 } };
    ASSERT_EQ(saves.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        // The file is looked at every 0.01 s, so the time noted can be late by one look; the
        // tolerance is just above that.
        EXPECT_NEAR(saves[i].first, expected[i].first, 0.011) << i;
        EXPECT_EQ(saves[i].second, expected[i].second) << i;
    }
    EXPECT_FALSE(defaults.hasUnsavedChanges());
}

TEST_F(UserDefaultsTest, ChangesMadeTogetherGoOutInOneWriteAndAStoreGoingAwaySavesThem)
{
    {
        UserDefaults defaults(file);
        defaults.setInteger("colorOption", 2);
        defaults.setObject("tintColor", Data { 2 });
        defaults.synchronize();
        // The run loop does not run from here to the end of the block, so the delayed save cannot
        // happen and the file keeps the earlier pair.
        defaults.setInteger("colorOption", 3);
        defaults.setObject("tintColor", Data { 3 });
        EXPECT_EQ(savedValue(file, "colorOption"), Value(2)) << "not yet";
        EXPECT_EQ(savedValue(file, "tintColor"), Value(Data { 2 }));
    }
    // The store's destruction at the end of the block wrote both new values, with no further
    // synchronize.
    EXPECT_EQ(UserDefaults(file).persistentDomain(), (Dictionary { { "colorOption", 3 }, { "tintColor", Data { 3 } } }));
}

TEST_F(UserDefaultsTest, AFailingSaveLogsOnceUntilItWorksAgainOrFailsOtherwise)
{
    const fs::path blocker = configDir.path() / "blocked";
    const fs::path unwritable = blocker / "settings.plist";
    // A plain file stands where the settings folder would have to be, so the folder cannot be made
    // and each save fails.
    writeFile(blocker, "not a folder");
    UserDefaults defaults(unwritable);
    // Saves once per step, through both ways of saving in turn: even steps wait for the delayed
    // save, odd ones call synchronize. The counter changes at each step, so there is something new
    // to write. Logging must be limited across both ways, not for each separately.
    auto saveSteps = [&](int steps) {
        for (int step = 0; step < steps; ++step) {
            defaults.setInteger("counter", step);
            // Now at once, now after the quiet time.
            if (step % 2)
                defaults.synchronize();
            else
                RunLoop::main().runFor(UserDefaults::kSaveDelay);
        }
    };
    auto lines = logLinesOf([&] { saveSteps(20); });
    // Twenty failures with the same cause leave one line.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("Could not save the settings to " + unwritable.string()), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find("kept in memory"), std::string::npos) << lines[0];

    // Another failure: one more line.
    fs::remove(blocker);
    // The path changes from a file to a folder, so the earlier cause is gone and the read-only
    // file made below becomes the new one.
    fs::create_directories(blocker);
    writeFile(unwritable, "");
    fs::permissions(unwritable, fs::perms::owner_read);
    lines = logLinesOf([&] { saveSteps(6); });
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("read-only"), std::string::npos) << lines[0];

    // Saving works again: one line says so, and then nothing more.
    fs::permissions(unwritable, fs::perms::owner_read | fs::perms::owner_write);
    lines = logLinesOf([&] { saveSteps(6); });
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("saved to " + unwritable.string() + " again"), std::string::npos) << lines[0];
    // Six steps count from 0 to 5, so the last value is the one in the file.
    EXPECT_EQ(UserDefaults(unwritable).integerForKey("counter"), 5);
}

TEST_F(UserDefaultsTest, TypedGettersConvertNumbersAndAnswerNoneForOtherKinds)
{
    UserDefaults defaults(file);
    defaults.setObject("real", 2.75);
    defaults.setObject("flag", true);
    defaults.setObject("text", "1");
    // 2.75 is cut to 2, not rounded to 3, and as a bool any number but zero would do. The text "1"
    // is not read as a number, so it gives false.
    EXPECT_EQ(defaults.integerForKey("real"), 2);
    EXPECT_TRUE(defaults.boolForKey("real"));
    EXPECT_EQ(defaults.doubleForKey("flag"), 1.0);
    EXPECT_FALSE(defaults.boolForKey("text"));
    // These getters do not convert at all: a number is not turned into text, nor text into data.
    EXPECT_EQ(defaults.stringForKey("real"), std::nullopt);
    EXPECT_EQ(defaults.dataForKey("text"), std::nullopt);
    EXPECT_EQ(defaults.dateForKey("flag"), std::nullopt);
}

TEST_F(UserDefaultsTest, RemovingAValueShowsTheRegisteredOneAgain)
{
    // 07:00 UTC, which is eight in the morning in Berlin; nine is 3600 seconds later.
    const Date eight = unixDate(1772434800);
    const Date nine = eight + 3600;
    // Storing an empty Value has to act exactly like removing the key, so both run through the
    // same checks.
    const std::vector<std::pair<const char*, std::function<void(UserDefaults&)>>> removals = {
        { "removeObjectForKey", [](UserDefaults& d) { d.removeObjectForKey("startTime"); } },
        { "setObject with none", [](UserDefaults& d) { d.setObject("startTime", Value()); } },
    };
    for (const auto& [name, remove] : removals) {
        SCOPED_TRACE(name);
        UserDefaults defaults(file);
        defaults.registerDefaults({ { "startTime", eight } });
        defaults.setObject("startTime", nine);
        defaults.setBool("other", true);
        defaults.synchronize();
        // Makes sure the value really was in the file first; otherwise its absence later would
        // prove nothing.
        EXPECT_EQ(UserDefaults(file).dateForKey("startTime"), nine);

        remove(defaults);
        // Memory falls back to the registered date straight away, before anything is saved.
        EXPECT_EQ(defaults.dateForKey("startTime"), eight);
        defaults.synchronize();
        // The key is gone from the file. The registered date is not written in its place, so a
        // later change of the registered default can still show through.
        EXPECT_EQ(UserDefaults(file).persistentDomain(), (Dictionary { { "other", true } }));
        // Lets the second way of removing start without a file too.
        fs::remove(file);
    }
}

TEST_F(UserDefaultsTest, AnIndependentReaderParsesTheFileWithTheRightTypes)
{
    // Runs only the import, so a machine without the reader skips the test instead of failing it.
    if (std::system("python3 -c 'import plistlib' >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "python3 with plistlib is not installed";

    UserDefaults defaults(file);
    defaults.setBool("isEnabled", false);
    defaults.setInteger("screenUID", -1);
    defaults.setDouble("alphaValue", 0.20000000298023224);
    defaults.setObject("startTime", unixDate(1772434800));
    defaults.setObject("tintColor", Data { 0x01, 0x02, 0xff });
    defaults.setObject("name", "Dusk Warden");
    defaults.synchronize();

    // Passing the path in the environment avoids quoting it inside the nested shell and Python
    // strings.
    setenv("DW_PLIST", file.c_str(), 1);
    // Prints key, type name and value in sorted order. The type matters: a bool written as an
    // integer would still compare equal in Python but would print as int. Errors go to the same
    // pipe, so a traceback shows up in the failed comparison.
    const char* command = "python3 -c '\n"
                          "import os, plistlib\n"
                          "with open(os.environ[\"DW_PLIST\"], \"rb\") as f:\n"
                          "    d = plistlib.load(f)\n"
                          "for k in sorted(d):\n"
                          "    v = d[k]\n"
                          "    t = type(v).__name__\n"
                          "    print(k, t, v.isoformat() if t == \"datetime\" else v.hex() if t == \"bytes\" else repr(v))\n"
                          "' 2>&1";
    FILE* pipe = popen(command, "r");
    ASSERT_NE(pipe, nullptr);
    std::string output;
    char buffer[256];
    while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe))
        output.append(buffer, n);
    // pclose gives the command's exit status, so a reader that failed after printing is caught as
    // well.
    EXPECT_EQ(pclose(pipe), 0) << output;
    EXPECT_EQ(output,
        "alphaValue float 0.20000000298023224\n"
        "isEnabled bool False\n"
        "name str 'Dusk Warden'\n"
        "screenUID int -1\n"
        "startTime datetime 2026-03-02T07:00:00\n"
        "tintColor bytes 0102ff\n");
}

TEST_F(UserDefaultsTest, AnUnreadableFileIsKeptAsideAndTheDefaultsAreUsed)
{
    const std::string valid = PropertyList::serialize({ { "isEnabled", false }, { "colorOption", 2 } });
    // Starts with a NUL byte, so the string below is built with an explicit length; sizeof minus
    // one leaves out only the terminator.
    const char garbage[] = "\x00\xff\x13 not a property list at all";
    // In the last case a comment of four million spaces goes in nine bytes before the end, the
    // length of "</plist>" and a newline. The settings in it stay as they were, and the file is
    // turned down for its size.
    const std::vector<std::pair<const char*, std::string>> cases = {
        { "garbage", std::string(garbage, sizeof garbage - 1) },
        { "truncated", valid.substr(0, valid.size() / 2) },
        { "array at the top", "<?xml version=\"1.0\"?><plist version=\"1.0\"><array><true/></array></plist>" },
        { "empty", "" },
        // The property-list reader recurses once per level and would overflow the stack.
        { "nested 200,000 levels deep", "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>a</key>" + repeated("<array>", 200'000) + "</dict></plist>" },
        { "over 4 MB", valid.substr(0, valid.size() - 9) + "<!--" + std::string(4 * 1024 * 1024, ' ') + "-->" + valid.substr(valid.size() - 9) },
    };
    for (const auto& [name, bytes] : cases) {
        SCOPED_TRACE(name);
        const fs::path damaged = file.string() + kDamagedSuffix;
        writeFile(file, bytes);

        std::optional<UserDefaults> defaults;
        // The store is built inside the capture because the file is read and moved aside in the
        // constructor; the optional lets it live on afterwards.
        auto lines = logLinesOf([&] { defaults.emplace(file); });
        defaults->registerDefaults({ { "isEnabled", true } });

        EXPECT_TRUE(defaults->boolForKey("isEnabled"));
        // Nothing of the damaged file is taken over, not even the part of the truncated one that
        // came through whole.
        EXPECT_TRUE(defaults->persistentDomain().empty());
        EXPECT_FALSE(fs::exists(file));
        // Kept byte for byte, so whatever is in it can still be recovered by hand.
        EXPECT_EQ(readFile(damaged), bytes);
        ASSERT_EQ(lines.size(), 1u);
        // The trailing space matters: the damaged file's name begins with the same path, so
        // without it that name alone would satisfy the search.
        EXPECT_NE(lines[0].find(file.string() + " "), std::string::npos) << lines[0];
        EXPECT_NE(lines[0].find(damaged.string()), std::string::npos) << lines[0];

        // The next write makes a new file and leaves the damaged one alone.
        defaults->setBool("isEnabled", false);
        defaults->synchronize();
        EXPECT_EQ(UserDefaults(file).persistentDomain(), (Dictionary { { "isEnabled", false } }));
        EXPECT_EQ(readFile(damaged), bytes);
        fs::remove(file);
        // Frees the name for the next case. The time does not move on here, and a second damaged
        // file would get a different name.
        fs::remove(damaged);
    }
}

TEST_F(UserDefaultsTest, SomethingOtherThanARegularFileIsNeitherReadNorReplaced)
{
    // make puts the odd thing at the settings path, and unchanged tells afterwards whether it is
    // still the same thing.
    struct Case {
        const char* name;
        std::function<void()> make;
        std::function<bool()> unchanged;
    };
    const std::vector<Case> cases = {
        // Read as a file, it never ends; opened as a FIFO without a writer, it blocks.
        { "a link to /dev/zero", [&] { fs::create_symlink("/dev/zero", file); },
            [&] { return fs::is_symlink(file) && fs::read_symlink(file) == "/dev/zero" && fs::is_character_file("/dev/zero"); } },
        { "a FIFO", [&] { ASSERT_EQ(mkfifo(file.c_str(), 0600), 0); }, [&] { return fs::is_fifo(fs::symlink_status(file)); } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.make();
        std::optional<UserDefaults> defaults;
        // Merely returning is part of the test: a plain open or read would hang on either case.
        auto lines = logLinesOf([&] { defaults.emplace(file); });
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_NE(lines[0].find("not a regular file"), std::string::npos) << lines[0];
        defaults->registerDefaults({ { "isEnabled", true } });
        EXPECT_TRUE(defaults->boolForKey("isEnabled"));

        defaults->setBool("isEnabled", false);
        EXPECT_FALSE(defaults->boolForKey("isEnabled")) << "kept in memory";
        // The store reports that nothing was saved, while the value above still answers from
        // memory.
        EXPECT_FALSE(defaults->synchronize());
        EXPECT_TRUE(c.unchanged());
        // One entry in the folder means that there is neither a temporary file nor a copy set
        // aside.
        EXPECT_EQ(std::distance(fs::directory_iterator(configDir.path()), fs::directory_iterator()), 1);
        // Removes the link itself, not the device it points to.
        fs::remove(file);
    }
}

TEST_F(UserDefaultsTest, AWriteThroughALinkReplacesItsTargetAndKeepsItsPermissions)
{
    const fs::path dotfiles = configDir.path() / "dotfiles";
    const fs::path target = dotfiles / "settings.plist";
    writeFile(target, PropertyList::serialize({ { "colorOption", 2 } }));
    fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    // The link is relative, so it has to be resolved against its own folder and not the working
    // directory.
    fs::create_symlink("dotfiles/settings.plist", file);

    UserDefaults defaults(file);
    EXPECT_EQ(defaults.integerForKey("colorOption"), 2);
    defaults.setBool("isEnabled", false);
    defaults.synchronize();

    // Renaming a new file over the link would have replaced the link with a plain file and left
    // the target stale.
    EXPECT_TRUE(fs::is_symlink(file));
    EXPECT_EQ(fs::read_symlink(file), "dotfiles/settings.plist");
    // Read through the target's own path: the old setting and the new one are both there, so the
    // store loaded it before rewriting it.
    EXPECT_EQ(UserDefaults(target).persistentDomain(), (Dictionary { { "colorOption", 2 }, { "isEnabled", false } }));
    EXPECT_EQ(fs::status(target).permissions(), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    EXPECT_EQ(std::distance(fs::directory_iterator(dotfiles), fs::directory_iterator()), 1) << "no temporary file left beside the target";
}

TEST_F(UserDefaultsTest, AReadOnlyFileIsNotReplacedAndTheChangeIsKeptInMemory)
{
    const std::string before = PropertyList::serialize({ { "colorOption", 2 } });
    writeFile(file, before);
    fs::permissions(file, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);

    UserDefaults defaults(file);
    auto lines = logLinesOf([&] {
        defaults.setBool("isEnabled", false);
        defaults.synchronize();
        defaults.setInteger("colorOption", 3);
        defaults.synchronize();
    });
    // Two changes and two attempts, but a single line, as the cause stays the same.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find(file.string()), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find("read-only"), std::string::npos) << lines[0];
    EXPECT_FALSE(defaults.boolForKey("isEnabled"));
    EXPECT_EQ(defaults.integerForKey("colorOption"), 3);
    // Renaming a new file over this one needs rights on the folder only, so the file's mode would
    // not stop it. The store has to respect the mode itself, and equal bytes show that it did.
    EXPECT_EQ(readFile(file), before);
    EXPECT_EQ(fs::status(file).permissions(), fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
}

TEST_F(UserDefaultsTest, OpeningTheStoreRemovesOnlyItsOwnLeftoverTemporaryFiles)
{
    const fs::path dotfiles = configDir.path() / "dotfiles";
    fs::create_directories(dotfiles);
    // linked.plist does not exist, so the link dangles. The folder of its target must be tidied
    // all the same, under the target's name.
    fs::create_symlink(dotfiles / "linked.plist", file);
    // The bool says whether the file should go. A leftover is the settings file's own name,
    // ".tmp-" and exactly six letters or digits; five, seven or an underscore do not match. The
    // last case has the link's name but lies in the target's folder, where only the target's name
    // counts.
    const std::vector<std::pair<fs::path, bool>> cases = {
        { configDir.path() / "settings.plist.tmp-a1B2c3", true },
        { dotfiles / "linked.plist.tmp-Zz9900", true },
        { configDir.path() / "settings.plist.tmp-a1B2c", false },
        { configDir.path() / "settings.plist.tmp-a1B2c3d", false },
        { configDir.path() / "settings.plist.tmp-a1B2_3", false },
        { configDir.path() / "other.plist.tmp-a1B2c3", false },
        { dotfiles / "settings.plist.tmp-a1B2c3", false },
    };
    for (const auto& [path, removed] : cases)
        writeFile(path, "partial");
    // The name matches in full, but it is a link and not a regular file, so it stays. Its target
    // does not exist, hence is_symlink in the check below, as exists would say false.
    const fs::path linkNamedLikeOne = configDir.path() / "settings.plist.tmp-L1nk00";
    fs::create_symlink(dotfiles / "keep", linkNamedLikeOne);

    UserDefaults defaults(file);
    for (const auto& [path, removed] : cases)
        EXPECT_EQ(fs::exists(path), !removed) << path;
    EXPECT_TRUE(fs::is_symlink(linkNamedLikeOne));
}

TEST_F(UserDefaultsTest, ASecondDamagedFileInTheSameSecondDoesNotReplaceTheFirst)
{
    writeFile(file, "first damage");
    // Opening the store is enough to move the damaged file aside, which makes room for the second
    // one.
    UserDefaults first(file);
    writeFile(file, "second damage");
    UserDefaults second(file);
    EXPECT_EQ(readFile(file.string() + kDamagedSuffix), "first damage");
    // The clock has not moved, so both get the same time in their names; "-2" keeps the second
    // from overwriting the first.
    EXPECT_EQ(readFile(file.string() + kDamagedSuffix + "-2"), "second damage");
}

TEST_F(UserDefaultsTest, EntriesOfKindsASettingDoesNotHoldAreKeptAcrossRewrites)
{
    // Two hundred levels are still read and kept, unlike the 200,000 that make a file count as
    // damaged.
    std::string deepList;
    for (int i = 0; i < 200; ++i)
        deepList += "<array>";
    deepList += "<string>bottom</string>";
    for (int i = 0; i < 200; ++i)
        deepList += "</array>";
    writeFile(file,
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n"
        "<key>good</key><integer>5</integer>\n"
        "<key>list</key><array><integer>1</integer><string>two</string></array>\n"
        "<key>nested</key><dict><key>inner</key><true/></dict>\n"
        "<key>SuppressQuitAlert</key><array><true/></array>\n"
        "<key>deep</key>" + deepList + "\n"
        "<key>farDate</key><date>2100-01-01T00:00:00Z</date>\n"
        "</dict>\n</plist>\n");
    std::optional<UserDefaults> defaults;
    auto lines = logLinesOf([&] { defaults.emplace(file); });
    // The message is evaluated only when the check fails, which means there is a first line to
    // show.
    EXPECT_TRUE(lines.empty()) << lines.front();

    // An unrelated change forces a rewrite, which is where entries the store cannot represent
    // could get lost.
    defaults->setBool("isEnabled", false);
    defaults->synchronize();
    auto reread = PropertyList::parseDictionary(readFile(file));
    ASSERT_TRUE(reread.dictionary) << reread.error;
    for (const char* key : { "good", "list", "nested", "SuppressQuitAlert", "deep", "farDate", "isEnabled" })
        EXPECT_TRUE(reread.dictionary->contains(key)) << key;
    // Having the keys is not enough, so the text is searched for the values nested inside them.
    const std::string text = readFile(file);
    for (const char* inner : { "<string>two</string>", "<key>inner</key>", "<string>bottom</string>" })
        EXPECT_NE(text.find(inner), std::string::npos) << inner;

    // Once the program writes a kept key, its own value replaces the kept one.
    defaults->setBool("SuppressQuitAlert", true);
    defaults->synchronize();
    EXPECT_TRUE(UserDefaults(file).boolForKey("SuppressQuitAlert"));
    // Removing works on an entry that was only carried along, too; it must not come back with the
    // next write.
    defaults->removeObjectForKey("list");
    defaults->synchronize();
    EXPECT_FALSE(PropertyList::parseDictionary(readFile(file)).dictionary->contains("list"));
}

TEST_F(UserDefaultsTest, ValuesTheFileCannotHoldAreKeptForTheSessionOnly)
{
    // What the calendar makes of year 0, month 0, day 0: far outside the file's date range.
    const Date longAgo = Date::fromReferenceInterval(-63'200'000'000.0);
    UserDefaults defaults(file);
    // Only setObject is inside the capture, so the line has to come when the value is set and not
    // at some later save.
    auto lines = logLinesOf([&] { defaults.setObject("startTime", longAgo); });
    defaults.setBool("isEnabled", false);
    defaults.synchronize();

    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("\"startTime\""), std::string::npos) << lines[0];
    EXPECT_EQ(defaults.dateForKey("startTime"), longAgo);
    // The date is left out and the other setting still saved: one value that cannot be written
    // must not hold up the rest.
    EXPECT_EQ(UserDefaults(file).persistentDomain(), (Dictionary { { "isEnabled", false } }));
}

TEST_F(UserDefaultsTest, AFailedWriteLogsOneLineAndKeepsTheValueInMemory)
{
    // A file where the folder should be stops every write, whoever runs the test.
    const fs::path blocker = configDir.path() / "blocked";
    writeFile(blocker, "not a folder");
    const fs::path unwritable = blocker / "settings.plist";

    UserDefaults defaults(unwritable);
    auto lines = logLinesOf([&] {
        defaults.setBool("isEnabled", false);
        // The result tells the caller of the failure; the log line is for the user.
        EXPECT_FALSE(defaults.synchronize());
    });
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find(unwritable.string()), std::string::npos) << lines[0];
    EXPECT_FALSE(defaults.boolForKey("isEnabled"));

    // Once the folder can be made, synchronize saves what the failed write left.
    fs::remove(blocker);
    EXPECT_TRUE(defaults.synchronize());
    EXPECT_EQ(UserDefaults(unwritable).persistentDomain(), (Dictionary { { "isEnabled", false } }));
}

TEST_F(UserDefaultsTest, GarbledOrTruncatedBytesNeverCrashTheReader)
{
    const std::string valid = PropertyList::serialize({
        { "b", true },
        { "i", -1 },
        { "r", 0.25 },
        { "s", "text & <more>" },
        { "d", unixDate(1772452800) },
        { "x", Data { 1, 2, 3, 4, 5, 6, 7 } },
    });
    // Tries each prefix, from nothing up to the whole text. The result is ignored, as only a crash
    // or a hang would fail here.
    for (std::size_t length = 0; length <= valid.size(); ++length)
        PropertyList::parseDictionary(valid.substr(0, length));

    // A fixed seed makes each run try the same texts, so a failure can be repeated.
    std::mt19937 random(20260302);
    std::string alphabet = "<>/&;!?\"'=#x0 \n\xff dictkeyplistarraydatarealintegerstring";
    // Added separately because a NUL inside the literal would end the string there.
    alphabet.push_back('\0');
    for (int round = 0; round < 2000; ++round) {
        // Each round damages the valid text afresh with one to eight edits, so the bytes stay
        // close enough to a property list to get deep into the parser.
        std::string bytes = valid;
        int edits = 1 + static_cast<int>(random() % 8);
        // Stops early if the edits have erased everything, since taking the remainder by a size of
        // zero is undefined.
        for (int e = 0; e < edits && !bytes.empty(); ++e) {
            std::size_t at = random() % bytes.size();
            switch (random() % 3) {
            case 0:
                bytes[at] = alphabet[random() % alphabet.size()];
                break;
            case 1:
                // erase stops at the end of the string, so a count reaching past it is fine.
                bytes.erase(at, 1 + random() % 16);
                break;
            default:
                bytes.insert(at, 1, alphabet[random() % alphabet.size()]);
            }
        }
        auto parsed = PropertyList::parseDictionary(bytes);
        // Exactly one of the two is set: either a dictionary or a reason why there is none.
        EXPECT_EQ(parsed.dictionary.has_value(), parsed.error.empty());
    }
}

// The writer stores the payload of the next count and the count, then saves: every state of the
// file has the payload of its count.
Data payloadFor(std::int64_t counter)
{
    // Both the length and the fill byte depend on the count, so a payload from another save is
    // noticed. Count 14, for example, gives 2000 + 1 * 700 = 2700 bytes of value 14; lengths run
    // from 2000 to 10,400.
    return Data(2000 + static_cast<std::size_t>(counter % 13) * 700, static_cast<std::uint8_t>(counter));
}

TEST_F(UserDefaultsTest, KillingAWriterAtAnyMomentNeverLeavesAnUnreadableFile)
{
    // Differs on each run so that other moments get tried over time; the trace prints it with a
    // failure so that the run's delays can be drawn again.
    const unsigned seed = std::random_device {}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    // Nanoseconds: the kill comes 0.2 to 6 ms after the first write.
    std::uniform_int_distribution<long> delay(200'000, 6'000'000);

    std::int64_t last = 0;
    for (int round = 0; round < 50; ++round) {
        // The writer says when its first write is through, so that every round kills it while
        // writing however busy the machine is.
        int started[2];
        ASSERT_EQ(pipe(started), 0);
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(started[0]);
            UserDefaults writer(file);
            // Goes on from the count in the file, so it may only grow from round to round; the
            // parent relies on that.
            for (std::int64_t i = writer.integerForKey("counter") + 1; i < 1'000'000; ++i) {
                writer.setObject("payload", payloadFor(i));
                writer.setInteger("counter", i);
                writer.synchronize();
                // True only after the first save. The end is closed and marked with -1 so that the
                // signal is sent once.
                if (started[1] >= 0) {
                    (void)!write(started[1], "w", 1);
                    close(started[1]);
                    started[1] = -1;
                }
            }
            // Leaves without running destructors or the test framework's shutdown, which belong to
            // the parent process.
            _exit(0);
        }
        // The parent must close its copy of the write end; otherwise the read below would wait
        // forever if the child died before its first save.
        close(started[1]);
        char byte = 0;
        ASSERT_EQ(read(started[0], &byte, 1), 1) << "round " << round << ": the writer never wrote";
        close(started[0]);
        timespec pause { 0, delay(random) };
        nanosleep(&pause, nullptr);
        kill(child, SIGKILL);
        int status = 0;
        // Waits until the child is really gone, so that it cannot touch the file while it is being
        // checked.
        ASSERT_EQ(waitpid(child, &status, 0), child);

        if (!fs::exists(file)) {
            ASSERT_EQ(last, 0) << "round " << round << ": the file went away";
            continue;
        }
        auto parsed = PropertyList::parseDictionary(readFile(file));
        ASSERT_TRUE(parsed.dictionary) << "round " << round << ": " << parsed.error;
        const auto& settings = *parsed.dictionary;
        auto counter = settings.count("counter") ? settings.at("counter").integerValue() : 0;
        // May equal the last count if the kill came before another save was through, but must not
        // fall below it.
        ASSERT_GE(counter, last) << "round " << round;
        auto payload = settings.at("payload").data();
        // Both changes went out in one write.
        ASSERT_TRUE(payload && *payload == payloadFor(counter)) << "round " << round << ", count " << counter;
        last = counter;
    }
    EXPECT_GT(last, 0);
    // Opening the store once more clears away temporary files of killed writers, so it must come
    // before the folder is listed. The list then also shows that no round left a file that was
    // taken for damaged.
    UserDefaults next(file);
    for (const auto& entry : fs::directory_iterator(configDir.path())) {
        EXPECT_EQ(entry.path().string().find(".damaged-"), std::string::npos) << entry.path();
        EXPECT_EQ(entry.path().string().find(".tmp-"), std::string::npos) << "left by a killed write: " << entry.path();
    }
}

// UTF-8 text as UTF-16 in either byte order, with or without a byte-order mark.
std::string utf16(const std::string& text, bool little, bool mark)
{
    std::vector<std::uint16_t> units;
    if (mark)
        units.push_back(0xFEFF);
    // Expects well-formed UTF-8: sequence lengths are taken from the first byte and the following
    // bytes are not checked.
    for (std::size_t i = 0; i < text.size();) {
        auto lead = static_cast<unsigned char>(text[i]);
        std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        // The mask removes the length bits of the first byte: 0x1F is left for two bytes, 0x0F for
        // three and 0x07 for four.
        std::uint32_t code = length == 1 ? lead : lead & (0xFF >> (length + 1));
        for (std::size_t k = 1; k < length; ++k)
            code = (code << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
        i += length;
        // Beyond 0xFFFF a character takes two units. For U+1F306, 0xF306 remains after the
        // subtraction; its upper ten bits give 0xD83C and its lower ten 0xDF06.
        if (code >= 0x10000) {
            units.push_back(static_cast<std::uint16_t>(0xD800 + ((code - 0x10000) >> 10)));
            units.push_back(static_cast<std::uint16_t>(0xDC00 + ((code - 0x10000) & 0x3FF)));
        } else {
            units.push_back(static_cast<std::uint16_t>(code));
        }
    }
    std::string out;
    for (auto unit : units) {
        char high = static_cast<char>(unit >> 8), low = static_cast<char>(unit & 0xFF);
        out += little ? low : high;
        out += little ? high : low;
    }
    return out;
}

TEST_F(UserDefaultsTest, AByteOrderMarkOrUtf16TextIsReadAndWrittenBackAsUtf8)
{
    // The declaration says UTF-16 in all five cases, also where the bytes are UTF-8, so the mark
    // has to win over it. The last character needs a surrogate pair in UTF-16.
    const std::string document = "<?xml version=\"1.0\" encoding=\"UTF-16\"?>\n<plist version=\"1.0\"><dict>"
                                 "<key>colorOption</key><integer>2</integer><key>name</key><string>Grüße 🌆</string></dict></plist>\n";
    const std::vector<std::pair<const char*, std::string>> readable = {
        { "UTF-8 with a byte-order mark", "\xEF\xBB\xBF" + document },
        { "UTF-16, little-endian, with a mark", utf16(document, true, true) },
        { "UTF-16, big-endian, with a mark", utf16(document, false, true) },
        { "UTF-16, little-endian, without a mark", utf16(document, true, false) },
        { "UTF-16, big-endian, without a mark", utf16(document, false, false) },
    };
    for (const auto& [name, bytes] : readable) {
        SCOPED_TRACE(name);
        writeFile(file, bytes);
        std::optional<UserDefaults> defaults;
        auto lines = logLinesOf([&] { defaults.emplace(file); });
        EXPECT_TRUE(lines.empty()) << lines.front();
        EXPECT_EQ(defaults->integerForKey("colorOption"), 2);
        EXPECT_EQ(defaults->stringForKey("name"), "Grüße 🌆");
        defaults->setBool("isEnabled", false);
        defaults->synchronize();
        // Whatever the file came in, the rewrite is UTF-8 and its declaration says so.
        EXPECT_TRUE(readFile(file).starts_with("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
        EXPECT_EQ(UserDefaults(file).stringForKey("name"), "Grüße 🌆");
        fs::remove(file);
    }

    // UTF-16 that breaks off inside a character, or holds half of a pair: kept aside as usual.
    auto broken = utf16(document, true, true);
    // The first loses its last byte, which leaves half a unit. The second ends with D800, the
    // first half of a pair, followed by "<" instead of a second half; the length of 4 is given
    // because the literal contains NUL bytes.
    const std::vector<std::string> unreadable = { broken.substr(0, broken.size() - 1), broken + std::string("\x00\xD8<\x00", 4) };
    for (const auto& bytes : unreadable) {
        writeFile(file, bytes);
        std::optional<UserDefaults> defaults;
        auto lines = logLinesOf([&] { defaults.emplace(file); });
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_NE(lines[0].find("it is kept as " + file.string() + kDamagedSuffix), std::string::npos) << lines[0];
        EXPECT_EQ(readFile(file.string() + kDamagedSuffix), bytes);
        fs::remove(file.string() + kDamagedSuffix);
    }
}

TEST_F(UserDefaultsTest, TextWithANulCharacterIsKeptAsTheFileHadItWithOneLogLine)
{
    // NUL is written as a character reference, once in decimal here and once in hexadecimal below.
    // Both spellings have to come back exactly as they stand.
    const std::string withNul = "<string>a&#0;b</string>";
    const std::string nested = "<array><string>x&#x00;</string><integer>1</integer></array>";
    writeFile(file, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict><key>note</key>" + withNul + "<key>list</key>" + nested
            + "<key>colorOption</key><integer>5</integer><key>zero</key><string>&#48;&#x30;</string></dict>\n</plist>\n");
    // The second start reads what the first one wrote, so the entries have to survive the
    // program's own output too. colorOption goes from 5 to 6 to 7 and shows that other settings
    // still change.
    for (int start = 1; start <= 2; ++start) {
        SCOPED_TRACE("start " + std::to_string(start));
        std::optional<UserDefaults> defaults;
        auto lines = logLinesOf([&] { defaults.emplace(file); });
        ASSERT_EQ(lines.size(), 2u);
        // One line per affected key, in whichever order they come.
        for (const char* key : { "\"list\"", "\"note\"" })
            EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [&](const std::string& line) { return line.find(std::string(key) + " holds text with a NUL character") != std::string::npos; })) << key;
        EXPECT_EQ(defaults->integerForKey("colorOption"), 4 + start);
        // The references 48 and hexadecimal 30 both mean the digit 0, so a zero in the number must
        // not be mistaken for NUL.
        EXPECT_EQ(defaults->stringForKey("zero"), "00");
        defaults->setInteger("colorOption", 5 + start);
        defaults->synchronize();
        const std::string text = readFile(file);
        EXPECT_NE(text.find("<key>note</key>\n\t" + withNul), std::string::npos) << text;
        EXPECT_NE(text.find("<key>list</key>\n\t" + nested), std::string::npos) << text;
        EXPECT_EQ(UserDefaults(file).integerForKey("colorOption"), 5 + start);
    }
}

TEST_F(UserDefaultsTest, DatesOfEveryYearAreWrittenBackWithFourDigits)
{
    // Years below 1000 need leading zeros, and the first and last entries are the ends of what
    // four digits can hold.
    const std::vector<std::string> dates = { "0001-01-01T00:00:00Z", "0012-03-04T05:06:07Z", "0999-06-01T00:00:00Z", "1900-06-01T12:00:00Z", "9999-12-31T23:59:59Z" };
    std::string entries;
    for (std::size_t i = 0; i < dates.size(); ++i)
        entries += "<key>d" + std::to_string(i) + "</key><date>" + dates[i] + "</date>";
    writeFile(file, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>" + entries + "</dict></plist>\n");
    {
        UserDefaults defaults(file);
        // A change is needed for the store to write at all; it does so when the block ends.
        defaults.setBool("isEnabled", false);
    }
    const std::string text = readFile(file);
    for (const auto& date : dates)
        EXPECT_NE(text.find("<date>" + date + "</date>"), std::string::npos) << date << " in\n" << text;

    // By now the main checks are done, so a skip gives up only the second opinion of another
    // reader.
    if (std::system("python3 -c 'import plistlib' >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "python3 with plistlib is not installed";
    setenv("DW_PLIST", file.c_str(), 1);
    // The assertion makes Python exit with an error if a year was misread, and prints the
    // dictionary.
    EXPECT_EQ(std::system("python3 -c 'import os, plistlib; d = plistlib.load(open(os.environ[\"DW_PLIST\"], \"rb\")); assert d[\"d0\"].year == 1 and d[\"d2\"].year == 999, d'"), 0);
}

TEST_F(UserDefaultsTest, TheStandardStoreLivesInTheConfigFolderUnderTheBundleIdentifier)
{
    EXPECT_EQ(UserDefaults::standardPath(), configDir.path() / "com.norvale.duskwarden.plist");
    UserDefaults::standardUserDefaults().setBool("isEnabled", false);
    // Saves the shared store now, so that a separate store on the same path can read the result.
    UserDefaults::synchronizeStandardUserDefaults();
    EXPECT_EQ(UserDefaults(configDir.path() / "com.norvale.duskwarden.plist").persistentDomain(), (Dictionary { { "isEnabled", false } }));
}

TEST_F(UserDefaultsTest, TheConfigFolderIsXdgConfigHomeWhenAbsoluteElseDotConfig)
{
    // Pins the home folder, so the fallback does not depend on who runs the test.
    setenv("HOME", "/home/someone", 1);
    const std::vector<std::pair<const char*, fs::path>> cases = {
        { "/srv/config", "/srv/config" },
        { "relative/config", "/home/someone/.config" },
        { "", "/home/someone/.config" },
        { nullptr, "/home/someone/.config" },
    };
    for (const auto& [xdg, expected] : cases) {
        // A null entry stands for a variable that is not set at all. That differs from an empty
        // one, and setenv cannot be given null.
        if (xdg)
            setenv("XDG_CONFIG_HOME", xdg, 1);
        else
            unsetenv("XDG_CONFIG_HOME");
        EXPECT_EQ(userConfigDirectory(), expected) << (xdg ? xdg : "(unset)");
    }
}

}
