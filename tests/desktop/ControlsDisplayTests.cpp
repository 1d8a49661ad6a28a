// The kit's controls in a real window on a private display, driven by the real pointer: the switch
// slides and stores its state, the rounded button acts on release inside, the swatches select one
// at a time, the table selects and scrolls, the hover button shows the pointing hand.

#include "DesktopSession.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <map>
#include <sstream>

using namespace dw::desktop;

namespace {

// Drives a separate probe program over its standard input and checks it from outside, by its log
// lines, by pixels of the screen and by the pointer's image. open() has to run first in a test: it
// starts the desktop and the probe, then fills the map of named screen positions that the pointer
// helpers read. Input goes through xdotool, which returns before the probe has reacted, so results
// are awaited by polling rather than read once.
struct Spot {
    int x = 0, y = 0;
};

class ControlsDisplayTest : public DisplayTest {
protected:
    // Its assertions end only this function, so callers wrap it in ASSERT_NO_FATAL_FAILURE to stop
    // the test too. The environment entries are handed on to the probe.
    void open(const std::vector<std::string>& environment = {})
    {
        ASSERT_TRUE(session.startCompositor());
        ASSERT_TRUE(session.startBackground());
        probe = session.startControlsProbe(environment);
        ASSERT_TRUE(probe);
        ASSERT_TRUE(probe->send("open"));
        ASSERT_TRUE(probe->waitForOutput("probe: opened")) << probe->output();
        ASSERT_TRUE(probe->send("layout"));
        ASSERT_TRUE(probe->waitForOutput("probe: laid out")) << probe->output();
        std::istringstream lines(probe->output());
        for (std::string line; std::getline(lines, line);) {
            // Whatever the log puts before "probe: " is cut off, so the words come out as
            // "probe:", the kind, the name and two numbers.
            std::istringstream words(line.substr(line.find("probe: ") == std::string::npos ? 0 : line.find("probe: ")));
            std::string word, kind, name;
            words >> word >> kind;
            if (kind == "centre" || kind == "knob") {
                Spot spot;
                words >> name >> spot.x >> spot.y;
                // The prefix keeps the two ends of the knob's slide, printed as "on" and "off",
                // apart from the names of controls.
                spots[kind == "knob" ? "knob-" + name : name] = spot;
            }
        }
        // Seven centres (switch, button, hover, three swatches, scroll) and two knob ends. A
        // control added to the probe's layout changes this number.
        ASSERT_EQ(spots.size(), 9u) << probe->output();
        // Drawn: the knob is where set-up put it (on), the track at its other end (the knob and
        // the screen behind the window are white).
        ASSERT_TRUE(waitUntil([&] {
            auto on = session.pixel(spots["knob-on"].x, spots["knob-on"].y), off = session.pixel(spots["knob-off"].x, spots["knob-off"].y);
            return on && off && *off != kWhite && !isClose(*on, *off, 20);
        })) << session.screenshot("opened");
    }

    // Splits at white space and uses no shell, so quoting has no effect and an argument cannot
    // contain a space.
    int xdotool(const std::string& arguments)
    {
        std::vector<std::string> argv = { "xdotool" };
        std::istringstream words(arguments);
        for (std::string word; words >> word;)
            argv.push_back(word);
        return session.run(argv);
    }
    // The offsets are device pixels, with positive dy downwards. The name must be one that open()
    // stored: the map's operator[] turns an unknown one into a spot at 0 0.
    std::string at(const std::string& name, int dx = 0, int dy = 0)
    {
        return std::to_string(spots[name].x + dx) + " " + std::to_string(spots[name].y + dy);
    }
    void click(const std::string& name) { ASSERT_EQ(xdotool("mousemove " + at(name) + " click 1"), 0); }

    // Waits until the probe's next state line holds every one of `parts`; answers the last line.
    bool waitForState(const std::vector<std::string>& parts, std::string* seen)
    {
        return waitUntil([&] {
            // Each poll asks for a fresh line and waits until there is one more than before, so a
            // state printed before the latest input cannot satisfy it.
            std::size_t before = probe->count("probe: state ");
            if (!probe->send("state") || !probe->waitForOutput("probe: state ", kPatience, before + 1))
                return false;
            std::string all = probe->output();
            auto start = all.rfind("probe: state ");
            *seen = all.substr(start, all.find('\n', start) - start);
            // Parts match as plain substrings. That is why callers end a number with a space:
            // "scrolled 90 " does not match a line that says "scrolled 900 ".
            return std::all_of(parts.begin(), parts.end(), [&](const std::string& part) { return seen->find(part) != std::string::npos; });
        });
    }

    Process* probe = nullptr;
    std::map<std::string, Spot> spots;
};

TEST_F(ControlsDisplayTest, AClickFlipsTheSwitchWhoseKnobSlidesToTheOtherEndAndItsStateIsStored)
{
    ASSERT_NO_FATAL_FAILURE(open());
    // Both colours are sampled while the switch is on: the knob's where it rests, the track's at
    // the free end. Later checks compare against these samples, not against fixed colours.
    Rgb knob = *session.pixel(spots["knob-on"].x, spots["knob-on"].y);
    Rgb track = *session.pixel(spots["knob-off"].x, spots["knob-off"].y);

    ASSERT_NO_FATAL_FAILURE(click("switch"));
    ASSERT_TRUE(probe->waitForOutput("probe: switch action off")) << probe->output();
    Rgb seen;
    EXPECT_TRUE(session.waitForPixel(spots["knob-off"].x, spots["knob-off"].y, knob, 20, &seen)) << describe(seen) << " " << session.screenshot("off");
    EXPECT_FALSE(isClose(*session.pixel(spots["knob-on"].x, spots["knob-on"].y), knob, 20));
    std::string state;
    EXPECT_TRUE(waitForState({ "switch off stored off" }, &state)) << state;
    // Written through to the settings file at once.
    std::string file;
    // The file is read afresh at each poll. The key element is 23 characters long, so the search
    // for '<' starts right behind it. The first tag found there must be <false/>; one that belongs
    // to a later key does not count.
    EXPECT_TRUE(waitUntil([&] {
        std::ifstream in(session.configHome() / "com.norvale.duskwarden.controlsprobe.plist");
        file.assign(std::istreambuf_iterator<char>(in), {});
        auto key = file.find("<key>Switch_probe</key>");
        return key != std::string::npos && file.find("<false/>", key) == file.find('<', key + 23);
    })) << file;

    ASSERT_NO_FATAL_FAILURE(click("switch"));
    ASSERT_TRUE(probe->waitForOutput("probe: switch action on")) << probe->output();
    EXPECT_TRUE(session.waitForPixel(spots["knob-off"].x, spots["knob-off"].y, track, 20, &seen)) << describe(seen);
    EXPECT_TRUE(waitForState({ "switch on stored on" }, &state)) << state;
    // One callback for each of the two clicks, and none from setting the switch up.
    EXPECT_EQ(probe->count("probe: switch callback"), 2u) << probe->output();
}

TEST_F(ControlsDisplayTest, TheRoundedButtonLooksPressedWhileHeldAndActsOnlyOnReleaseInside)
{
    ASSERT_NO_FATAL_FAILURE(open());
    std::string state;
    // The button stays down after xdotool returns, so the state asked for next is that of a held
    // button.
    ASSERT_EQ(xdotool("mousemove " + at("button") + " mousedown 1"), 0);
    EXPECT_TRUE(waitForState({ "pressed yes" }, &state)) << state;
    // The state line also says "pressed", but not directly after "probe: ", so it is not counted
    // here.
    EXPECT_EQ(probe->count("probe: pressed"), 0u);
    ASSERT_EQ(xdotool("mouseup 1"), 0);
    EXPECT_TRUE(probe->waitForOutput("probe: pressed")) << probe->output();
    EXPECT_TRUE(waitForState({ "pressed no" }, &state)) << state;

    // Pressed on the button, dragged 80 pixels below it and released there.
    ASSERT_EQ(xdotool("mousemove " + at("button") + " mousedown 1 mousemove " + at("button", 0, 80) + " mouseup 1"), 0);
    // X events arrive in order: once a later click has been seen, the release outside has too.
    ASSERT_NO_FATAL_FAILURE(click("swatch1"));
    ASSERT_TRUE(probe->waitForOutput("probe: swatch 1 chosen")) << probe->output();
    EXPECT_EQ(probe->count("probe: pressed"), 1u) << probe->output();
    EXPECT_TRUE(waitForState({ "pressed no" }, &state)) << state;
}

TEST_F(ControlsDisplayTest, DisabledControlsIgnoreClicks)
{
    ASSERT_NO_FATAL_FAILURE(open());
    ASSERT_TRUE(probe->send("disable"));
    ASSERT_TRUE(probe->waitForOutput("probe: disabled"));
    ASSERT_NO_FATAL_FAILURE(click("switch"));
    ASSERT_NO_FATAL_FAILURE(click("button"));
    ASSERT_NO_FATAL_FAILURE(click("swatch2"));
    // The swatches are not disabled. Events arrive in order, so once this last click is logged the
    // two before it have been dealt with, and the counts below are final.
    ASSERT_TRUE(probe->waitForOutput("probe: swatch 2 chosen")) << probe->output();
    std::string state;
    // "none" rather than "on": nothing was written to the settings, neither by setting up nor by
    // the ignored click.
    EXPECT_TRUE(waitForState({ "switch on stored none" }, &state)) << state;
    // Covers the action lines and the callback lines alike, as both begin with this text.
    EXPECT_EQ(probe->count("probe: switch"), 0u) << probe->output();
    EXPECT_EQ(probe->count("probe: pressed"), 0u) << probe->output();
}

TEST_F(ControlsDisplayTest, ASwatchClickedIsTheOnlyOneSelected)
{
    ASSERT_NO_FATAL_FAILURE(open());
    std::string state;
    EXPECT_TRUE(waitForState({ "swatches 100" }, &state)) << state;
    // One digit a swatch, the first swatch leftmost. The last pair repeats the click before it: a
    // selected swatch clicked again stays selected.
    for (auto [swatch, states] : { std::pair { 2, "001" }, std::pair { 1, "010" }, std::pair { 1, "010" } }) {
        SCOPED_TRACE(swatch);
        ASSERT_NO_FATAL_FAILURE(click("swatch" + std::to_string(swatch)));
        EXPECT_TRUE(waitForState({ std::string("swatches ") + states }, &state)) << state;
    }
}

TEST_F(ControlsDisplayTest, TheTableSelectsTheRowClickedAndTheWheelScrollsIt)
{
    ASSERT_NO_FATAL_FAILURE(open());
    std::string state;
    // The scroll view's centre is 75 points below its top: the third row of 30 points.
    ASSERT_NO_FATAL_FAILURE(click("scroll"));
    EXPECT_TRUE(probe->waitForOutput("probe: row selected 2")) << probe->output();
    EXPECT_TRUE(waitForState({ "row 2 scrolled 0 " }, &state)) << state;

    // Down three notches, then back up one.
    ASSERT_EQ(xdotool("click --repeat 3 --delay 20 5"), 0);
    EXPECT_TRUE(waitForState({ "scrolled 90 " }, &state)) << state;
    ASSERT_EQ(xdotool("click 4"), 0);
    EXPECT_TRUE(waitForState({ "scrolled 60 " }, &state)) << state;
    // A click now lands on the row scrolled under the pointer.
    ASSERT_NO_FATAL_FAILURE(click("scroll"));
    // The pointer is 75 points below the top of the view, which is now scrolled by 60: 135 points
    // into the table, within row 4 (120 to 150).
    EXPECT_TRUE(probe->waitForOutput("probe: row selected 4")) << probe->output();
}

TEST_F(ControlsDisplayTest, TheHoverButtonShowsThePointingHandWhileThePointerIsOverIt)
{
    ASSERT_NO_FATAL_FAILURE(open());
    std::string state;
    // 60 pixels below the button's centre is clear of it, which gives a known arrow to compare
    // with.
    ASSERT_EQ(xdotool("mousemove " + at("hover", 0, 60)), 0);
    EXPECT_TRUE(waitForState({ "cursor arrow shown arrow hovered no" }, &state)) << state;
    // The state line tells what the probe believes; this image is what the desktop really shows,
    // so both are checked.
    auto arrow = session.cursorImage();
    ASSERT_TRUE(arrow);

    ASSERT_EQ(xdotool("mousemove " + at("hover")), 0);
    EXPECT_TRUE(waitForState({ "cursor hand shown hand hovered yes" }, &state)) << state;
    EXPECT_TRUE(waitUntil([&] { return session.cursorImage() != arrow; })) << "the pointer kept the arrow's image";

    ASSERT_EQ(xdotool("mousemove " + at("hover", 0, 60)), 0);
    EXPECT_TRUE(waitForState({ "cursor arrow shown arrow hovered no" }, &state)) << state;
    EXPECT_TRUE(waitUntil([&] { return session.cursorImage() == arrow; }));

    // The same in a window that is not key.
    ASSERT_TRUE(probe->send("resign"));
    ASSERT_TRUE(probe->waitForOutput("probe: key no")) << probe->output();
    ASSERT_EQ(xdotool("mousemove " + at("hover")), 0);
    EXPECT_TRUE(waitForState({ "cursor hand shown hand hovered yes pressed no key no" }, &state)) << state;
    EXPECT_TRUE(waitUntil([&] { return session.cursorImage() != arrow; }));
    ASSERT_EQ(xdotool("mousemove " + at("hover", 0, 60)), 0);
    EXPECT_TRUE(waitForState({ "cursor arrow shown arrow hovered no" }, &state)) << state;
}

// What one slide of the switch costs on the desktop, at one and two device pixels a point: the
// window repaints no more often than the knob has device-pixel positions to pass.
class SwitchSlideTest : public ControlsDisplayTest, public ::testing::WithParamInterface<int> { };

TEST_P(SwitchSlideTest, ASlideRepaintsAtMostOncePerDevicePixelOfTheKnob)
{
    ASSERT_NO_FATAL_FAILURE(open({ "QT_SCALE_FACTOR=" + std::to_string(GetParam()) }));
    // Makes sure the scale factor took effect; otherwise the run at 2 would only repeat the one at
    // 1.
    ASSERT_TRUE(probe->waitForOutput("laid out scale " + std::to_string(GetParam()))) << probe->output();
    for (int slide = 1; slide <= 2; ++slide) {
        ASSERT_TRUE(probe->send("slide"));
        // Waiting for as many reports as slides sent keeps them from overlapping, since the probe
        // ignores a slide asked for while one is running. The two go in opposite directions.
        ASSERT_TRUE(probe->waitForOutput("probe: slide painted", kPatience, slide)) << probe->output();
    }
    std::istringstream lines(probe->output());
    for (std::string line; std::getline(lines, line);) {
        auto start = line.find("probe: slide painted ");
        if (start == std::string::npos)
            continue;
        // "probe: slide painted " is 21 characters long, so the words left are the paint count,
        // "positions" and the number of positions. The 7 used below skips only "probe: ".
        std::istringstream words(line.substr(start + 21));
        long painted = 0, positions = 0;
        std::string word;
        words >> painted >> word >> positions;
        RecordProperty("slide", line.substr(start + 7));
        std::cout << "scale " << GetParam() << ": " << line.substr(start + 7) << "\n";
        // Without this lower bound a slide that painted nothing would pass the limit below.
        EXPECT_GT(painted, 0) << line;
        EXPECT_LE(painted, positions) << line;
    }
}

// At scale 2 the knob passes twice as many device pixels, so the limit on repaints doubles too.
INSTANTIATE_TEST_SUITE_P(Scales, SwitchSlideTest, ::testing::Values(1, 2));

}
