// The main window with the real settings object and engine on a private display, driven by the
// real pointer and keyboard: the module list switches the page, a colour swatch, the colour dialog
// and the opacity slider change the tint on the screen and in the settings file, the screen
// chooser's native menu and the start time's picker store their choices, and closing the window
// shows the notice until its box is ticked.

#include "DesktopSession.h"

#include <core/ColorUtilities.h>

#include <platform/foundation/Calendar.h>
#include <platform/graphics/Color.h>
#include <platform/foundation/PropertyList.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <optional>
#include <sstream>
#include <vector>

using namespace dw::desktop;

namespace {

struct Spot {
    int x = 0, y = 0;
    friend bool operator==(const Spot&, const Spot&) = default;
};

Rgb presetOverWhite(std::size_t preset, double alpha)
{
    const auto& c = nv_defaultColors()[preset]->components();
    return blend(c[0], c[1], c[2], alpha, kWhite);
}

// A corner of the screen that the window does not cover: only the background and the tint.
constexpr int kFreeX = 5, kFreeY = 5;

class MainWindowDisplayTest : public DisplayTest {
protected:
    explicit MainWindowDisplayTest(int width = 1280) : DisplayTest(width, 800) { }

    // Shows the main window on the default settings and switches it to Preferences with a click;
    // waits until the spots named are laid out too.
    void openPreferences(const std::vector<std::string>& alsoLaidOut = {})
    {
        if (!session.hasCompositor()) {
            ASSERT_TRUE(session.startCompositor());
        }
        if (!session.background()) {
            ASSERT_TRUE(session.startBackground());
        }
        probe = session.startMainWindowProbe();
        ASSERT_TRUE(probe);
        ASSERT_TRUE(probe->send("open"));
        ASSERT_TRUE(probe->waitForOutput("probe: opened")) << probe->output();
        expectPixel(kFreeX, kFreeY, presetOverWhite(4, 0.2));
        ASSERT_TRUE(waitForSettledLayout({ "row1" }));
        ASSERT_NE(windowNamed("Preferences"), 0) << "before the click";

        ASSERT_EQ(xdotool("mousemove " + at("row1") + " click 1"), 0);
        ASSERT_TRUE(waitUntil([&] { return windowNamed("Preferences") == 0; })) << probe->output() << session.screenshot("preferences");
        std::vector<std::string> names = { "swatch0", "knob", "sliderend" };
        names.insert(names.end(), alsoLaidOut.begin(), alsoLaidOut.end());
        ASSERT_TRUE(waitForSettledLayout(names)) << probe->output();
    }

    // Sends `command` and waits for the line that ends its answer; answers the words of each
    // "probe: " line printed since the command's previous answer, that line included, without
    // "probe:".
    std::vector<std::vector<std::string>> ask(const std::string& command, const std::string& closing)
    {
        std::size_t before = probe->count(closing);
        if (!probe->send(command) || !probe->waitForOutput(closing, kPatience, before + 1))
            return {};
        std::vector<std::vector<std::string>> answer;
        std::size_t closings = 0;
        std::istringstream lines(probe->output());
        for (std::string line; std::getline(lines, line) && closings <= before;) {
            auto start = line.find("probe: ");
            if (start == std::string::npos)
                continue;
            bool closes = line.find(closing, start) == start;
            if (closings == before) {
                std::istringstream words(line.substr(start + 7));
                answer.emplace_back(std::istream_iterator<std::string>(words), std::istream_iterator<std::string>());
            }
            closings += closes;
        }
        return answer;
    }

    // The spots of the answer's lines that begin with `kind`: the name after it, then x and y.
    static std::vector<std::pair<std::string, Spot>> spotsIn(const std::vector<std::vector<std::string>>& answer, const std::vector<std::string>& kind)
    {
        std::vector<std::pair<std::string, Spot>> found;
        for (auto& words : answer) {
            if (words.size() < kind.size() + 3 || !std::equal(kind.begin(), kind.end(), words.begin()))
                continue;
            found.push_back({ words[kind.size()], { std::stoi(words[kind.size() + 1]), std::stoi(words[kind.size() + 2]) } });
        }
        return found;
    }

    // The dialogs on screen, once `ready` holds for what the probe reports of them.
    std::vector<std::vector<std::string>> waitForDialogs(const std::function<bool(const std::vector<std::vector<std::string>>&)>& ready)
    {
        std::vector<std::vector<std::string>> answer;
        waitUntil([&] {
            answer = ask("dialogs", "probe: dialogs listed");
            return ready(answer);
        });
        return answer;
    }
    static bool has(const std::vector<std::vector<std::string>>& answer, const std::vector<std::string>& words)
    {
        return std::find(answer.begin(), answer.end(), words) != answer.end();
    }
    static std::string click(Spot spot) { return "mousemove " + std::to_string(spot.x) + " " + std::to_string(spot.y) + " click 1"; }

    // Asks for the layout until two answers in a row agree (the window's resize to the page is
    // animated) and hold every one of `names`.
    bool waitForSettledLayout(const std::vector<std::string>& names)
    {
        std::string previous;
        return waitUntil([&] {
            std::size_t before = probe->count("probe: layout ");
            if (!probe->send("layout") || !probe->waitForOutput("probe: layout ", kPatience, before + 1))
                return false;
            std::map<std::string, Spot> read;
            std::string answer;
            std::istringstream lines(probe->output());
            std::size_t layouts = 0;
            for (std::string line; std::getline(lines, line);) {
                auto start = line.find("probe: ");
                if (start == std::string::npos)
                    continue;
                std::istringstream words(line.substr(start));
                std::string word, kind, name;
                words >> word >> kind;
                if (kind == "layout" && ++layouts == before + 1)
                    answer = line.substr(start);
                if (kind == "spot" && layouts == before) {
                    Spot spot;
                    words >> name >> spot.x >> spot.y;
                    read[name] = spot;
                }
            }
            bool settled = !answer.empty() && answer == previous && read == spots;
            previous = answer;
            spots = read;
            return settled && std::all_of(names.begin(), names.end(), [&](const std::string& name) { return spots.count(name) != 0; });
        });
    }

    int windowNamed(const std::string& title) { return session.run({ "xdotool", "search", "--onlyvisible", "--name", "^" + title + "$" }); }
    bool shows(const std::string& title) { return windowNamed(title) == 0; }
    int xdotool(const std::string& arguments) { return session.xdotool(arguments); }
    std::string at(const std::string& name, int dx = 0) { return std::to_string(spots[name].x + dx) + " " + std::to_string(spots[name].y); }

    // What the settings file holds for `key`, read without touching the folder the program writes in.
    ns::Value stored(const std::string& key) const
    {
        std::ifstream in(session.settingsFile(), std::ios::binary);
        auto parsed = ns::PropertyList::parseDictionary(std::string(std::istreambuf_iterator<char>(in), {}));
        if (!parsed.dictionary || !parsed.dictionary->count(key))
            return {};
        return parsed.dictionary->at(key);
    }

    Process* probe = nullptr;
    std::map<std::string, Spot> spots;
};

TEST_F(MainWindowDisplayTest, TheRedSwatchTintsTheScreenRedAndIsStored)
{
    ASSERT_NO_FATAL_FAILURE(openPreferences());
    ASSERT_EQ(xdotool("mousemove " + at("swatch0") + " click 1"), 0);
    expectPixel(kFreeX, kFreeY, presetOverWhite(0, 0.2));
    EXPECT_TRUE(waitUntil([&] { auto option = stored("colorOption");
        return !option.isNone() && option.integerValue() == 0; })) << probe->output();
}

TEST_F(MainWindowDisplayTest, DraggingTheOpacitySliderChangesTheTintAndStoresIt)
{
    ASSERT_NO_FATAL_FAILURE(openPreferences());
    // From the knob (at 0.2) to about three quarters of the way, in several moves as a hand drags.
    int span = spots["sliderend"].x - spots["knob"].x;
    ASSERT_GT(span, 100) << probe->output();
    ASSERT_EQ(xdotool("mousemove " + at("knob") + " mousedown 1 mousemove " + at("knob", span / 4) + " mousemove " + at("knob", span / 2)
                  + " mousemove " + at("knob", span * 2 / 3) + " mouseup 1"),
        0);
    // The slider stores every value of the drag: wait for the screen to show the value stored last.
    double alpha = 0;
    std::optional<Rgb> seen;
    ASSERT_TRUE(waitUntil([&] {
        alpha = stored("alphaValue").doubleValue();
        seen = session.pixel(kFreeX, kFreeY);
        return alpha > 0.5 && seen && isClose(*seen, presetOverWhite(4, alpha), 2);
    })) << "stored " << alpha << ", saw " << (seen ? describe(*seen) : "nothing") << "\n" << probe->output();
    EXPECT_LT(alpha, 0.9);
}

TEST_F(MainWindowDisplayTest, TypingAStartTimeIntoThePickerStoresIt)
{
    ASSERT_NO_FATAL_FAILURE(openPreferences({ "starthour" }));
    // The locale's short time style has twelve hours: 8:00 AM becomes 11:45 AM.
    ASSERT_EQ(xdotool("mousemove " + at("starthour") + " click 1"), 0);
    ASSERT_EQ(xdotool("type 1145"), 0);
    ns::DateComponents time;
    EXPECT_TRUE(waitUntil([&] {
        auto start = stored("startTime");
        if (!start.date())
            return false;
        time = ns::Calendar::current().components(*start.date());
        return time.hour == 11 && time.minute == 45;
    })) << time.hour << ":" << time.minute << "\n" << probe->output();
}

TEST_F(MainWindowDisplayTest, TheColourWellOpensTheColourDialogAndAColourChosenThereTintsTheScreen)
{
    ASSERT_NO_FATAL_FAILURE(openPreferences({ "well" }));
    ASSERT_EQ(xdotool("mousemove " + at("well") + " click 1"), 0);
    auto dialogs = waitForDialogs([](auto& answer) { return has(answer, { "dialog", "Colors" }) && !spotsIn(answer, { "widget", "field" }).empty(); });
    ASSERT_TRUE(has(dialogs, { "dialog", "Colors" })) << probe->output() << session.screenshot("colour-dialog");
    EXPECT_TRUE(shows("Colors"));

    // The colour's web form, typed into the dialog's field for it.
    auto field = spotsIn(dialogs, { "widget", "field" });
    ASSERT_EQ(field.size(), 1u) << probe->output();
    ASSERT_EQ(xdotool(click(field[0].second)), 0);
    ASSERT_EQ(xdotool("key ctrl+a type #ff0000"), 0);
    expectPixel(kFreeX, kFreeY, blend(1, 0, 0, 0.2, kWhite));
    // A colour of the user's own: no swatch.
    EXPECT_TRUE(waitUntil([&] { return stored("colorOption").integerValue() == 7; })) << probe->output();
    // Working in the panel leaves the main window key, so it stays on screen.
    EXPECT_TRUE(shows("Preferences")) << probe->output() << session.screenshot("colour-dialog-opener");
}

TEST_F(MainWindowDisplayTest, ClosingTheWindowShowsTheNoticeAndWithItsBoxTickedNotAgain)
{
    ASSERT_NO_FATAL_FAILURE(openPreferences({ "close" }));
    Spot close = spots["close"];
    ASSERT_EQ(xdotool(click(close)), 0);
    auto notice = waitForDialogs([](auto& answer) { return !spotsIn(answer, { "widget", "checkbox" }).empty(); });
    auto boxes = spotsIn(notice, { "widget", "checkbox" });
    auto buttons = spotsIn(notice, { "widget", "button" });
    ASSERT_EQ(boxes.size(), 1u) << probe->output() << session.screenshot("notice");
    EXPECT_EQ(boxes[0].first, "Do-not-show-this-message-again");
    ASSERT_EQ(buttons.size(), 1u) << probe->output();
    EXPECT_EQ(buttons[0].first, "Okay");
    auto texts = std::find_if(notice.begin(), notice.end(), [](auto& words) { return words.size() == 5 && words[0] == "dialog" && words[1] == "texts"; });
    ASSERT_NE(texts, notice.end()) << probe->output();
    EXPECT_TRUE((*texts)[2].ends_with("-will-continue-to-run-in-the-background")) << (*texts)[2];
    EXPECT_EQ((*texts)[4], "You-can-access-the-preferences-by-clicking-on-the-icon-located-in-the-top-menubar.");

    ASSERT_EQ(xdotool(click(boxes[0].second)), 0);
    ASSERT_EQ(xdotool(click(buttons[0].second)), 0);
    EXPECT_TRUE(waitUntil([&] { return stored("SuppressQuitAlert").boolValue(); })) << probe->output();
    EXPECT_TRUE(has(waitForDialogs([](auto& answer) { return has(answer, { "dialogs", "listed", "0" }); }), { "dialogs", "listed", "0" }))
        << session.screenshot("notice-answered");
    EXPECT_TRUE(waitUntil([&] { return !shows("Preferences"); }));

    // Shown again and closed again: no notice, the window simply goes.
    ASSERT_TRUE(probe->send("open"));
    ASSERT_TRUE(waitUntil([&] { return shows("Preferences"); })) << probe->output();
    ASSERT_TRUE(waitForSettledLayout({ "close" }));
    ASSERT_EQ(xdotool("mousemove " + at("close") + " click 1"), 0);
    ASSERT_TRUE(waitUntil([&] { return !shows("Preferences"); })) << probe->output();
    // A notice would be on screen before the window went.
    EXPECT_TRUE(has(ask("dialogs", "probe: dialogs listed"), { "dialogs", "listed", "0" })) << probe->output();
}

// Two monitors, the left one with a display that names itself: the screen section shows, and its
// chooser opens a native menu.
class TwoScreenMainWindowTest : public MainWindowDisplayTest {
protected:
    TwoScreenMainWindowTest() : MainWindowDisplayTest(2560) { }
    void SetUp() override
    {
        MainWindowDisplayTest::SetUp();
        if (IsSkipped())
            return;
        startTwoMonitors();
        ASSERT_EQ(session.run({ helperPath(), "edid", "screen", edidHex(0x10AC, 0x1234, "Warden 24") }), 0);
    }
    // The tag of each item of the screen chooser, by its title.
    std::map<std::string, long> screenTags()
    {
        std::map<std::string, long> tags;
        for (auto& words : ask("screens", "probe: screens listed"))
            if (words.size() == 5 && words[0] == "screen" && words[1] == "item")
                tags[words[2]] = std::stol(words[4]);
        return tags;
    }
};

TEST_F(TwoScreenMainWindowTest, TheScreenChoosersMenuListsEveryScreenAndAChoiceIsStored)
{
    ASSERT_NO_FATAL_FAILURE(openPreferences({ "screenbutton" }));
    auto tags = screenTags();

    ASSERT_EQ(xdotool("mousemove " + at("screenbutton") + " click 1"), 0);
    std::vector<std::pair<std::string, Spot>> items;
    std::vector<std::vector<std::string>> answer;
    ASSERT_TRUE(waitUntil([&] {
        answer = ask("menu", "probe: menu listed");
        items = spotsIn(answer, { "menu", "item" });
        return !items.empty();
    })) << probe->output() << session.screenshot("screen-menu");
    std::vector<std::string> titles, checked;
    for (auto& [title, spot] : items)
        titles.push_back(title);
    for (auto& words : answer) {
        if (words.size() == 7 && words[0] == "menu" && words[1] == "item" && words[6] == "checked")
            checked.push_back(words[2]);
        // The menu is at least as wide as the button that opened it.
        if (words.size() == 5 && words[0] == "menu" && words[1] == "width") {
            EXPECT_GT(std::stoi(words[4]), 0);
            EXPECT_GE(std::stoi(words[2]), std::stoi(words[4])) << "menu " << words[2] << " wide under a button " << words[4] << " wide";
        }
    }
    // The named display by its name, the other by its place.
    ASSERT_EQ(titles, (std::vector<std::string> { "All-Screens", "Warden-24", "Screen-2" })) << probe->output();
    EXPECT_EQ(checked, std::vector<std::string> { "All-Screens" }) << "a check mark at the selected item" << probe->output();
    ASSERT_NE(tags["Warden-24"], 0) << probe->output();

    ASSERT_EQ(xdotool(click(items[1].second)), 0);
    EXPECT_TRUE(waitUntil([&] { auto uid = stored("screenUID");
        return !uid.isNone() && uid.integerValue() == tags["Warden-24"]; })) << probe->output() << session.screenshot("screen-chosen");
    // The choice goes out once the menu has closed; the menu took the key status from no window.
    EXPECT_TRUE(probe->send("menu") && probe->waitForOutput("probe: no menu")) << probe->output();
    EXPECT_TRUE(shows("Preferences"));
}

TEST_F(TwoScreenMainWindowTest, TheScreenChooserOpensOnSpaceAndItsMenuIsWalkedWithTheArrowsAndChosenWithReturn)
{
    ASSERT_NO_FATAL_FAILURE(openPreferences({ "screenbutton" }));
    auto tags = screenTags();
    ASSERT_NE(tags["Warden-24"], 0) << probe->output();
    // NOTE: without a window manager keys go to the window under the pointer, which the click on
    // the module list left there. The chooser is the last control of the page: Shift+Tab from
    // the first view, the module list.
    ASSERT_EQ(xdotool("key Tab shift+Tab space"), 0);
    ASSERT_TRUE(waitUntil([&] { return !spotsIn(ask("menu", "probe: menu listed"), { "menu", "item" }).empty(); }))
        << probe->output() << session.screenshot("screen-menu-keys");
    // The menu opens with no item highlighted: the first Down highlights "All Screens".
    ASSERT_EQ(xdotool("key Down Down Return"), 0);
    EXPECT_TRUE(waitUntil([&] { auto uid = stored("screenUID");
        return !uid.isNone() && uid.integerValue() == tags["Warden-24"]; })) << probe->output() << session.screenshot("screen-chosen-keys");
}

// What opening the window and dragging its slider cost: the first frame on Preferences, and one
// repaint per position the knob moves to while the slider is dragged across its whole range.
TEST_F(MainWindowDisplayTest, DraggingTheSliderAcrossItsRangeRepaintsOncePerKnobMove)
{
    ASSERT_TRUE(session.startCompositor());
    ASSERT_TRUE(session.startBackground());
    probe = session.startMainWindowProbe();
    ASSERT_TRUE(probe);
    ASSERT_TRUE(probe->send("open preferences"));
    ASSERT_TRUE(probe->waitForOutput("probe: first frame after ")) << probe->output();
    ASSERT_TRUE(waitForSettledLayout({ "knob", "sliderstart", "sliderend" })) << probe->output();

    // From the knob to the start, then to the end, two device pixels a move every 8 ms as a
    // steady hand drags (the pauses pace the input; nothing waits on them).
    std::string drag = "mousemove " + at("knob") + " mousedown 1";
    Spot knob = spots["knob"], first = spots["sliderstart"], last = spots["sliderend"];
    auto move = [&](int x) { drag += " sleep 0.008 mousemove " + std::to_string(x) + " " + std::to_string(knob.y); };
    for (int x = knob.x; x >= first.x; x -= 2)
        move(x);
    for (int x = first.x; x <= last.x; x += 2)
        move(x);
    ASSERT_TRUE(probe->send("track"));
    ASSERT_TRUE(probe->waitForOutput("probe: tracking"));
    ASSERT_EQ(xdotool(drag + " mouseup 1"), 0);
    // The slider ends at 0.8.
    ASSERT_TRUE(waitUntil([&] { return stored("alphaValue").doubleValue() > 0.79; })) << probe->output();
    ASSERT_FALSE(ask("track", "probe: tracked").empty()) << probe->output();
    std::string line = probe->output().substr(probe->output().rfind("probe: tracked"));
    line = line.substr(0, line.find('\n'));
    std::istringstream words(line);
    std::string word;
    long painted = 0, moves = 0;
    words >> word >> word >> word >> painted >> word >> moves;
    std::string frame = probe->output().substr(probe->output().find("probe: first frame after "));
    frame = frame.substr(7, frame.find('\n') - 7);
    RecordProperty("open", frame);
    RecordProperty("drag", line.substr(7));
    std::cout << frame << "\n" << line.substr(7) << "\n";
    EXPECT_GT(moves, 50) << line;
    EXPECT_LE(painted, moves + 2) << line;
}

}
