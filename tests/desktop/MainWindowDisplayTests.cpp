// The main window with the real settings object and engine on a private display, driven by the
// real pointer: the module list switches the page, a colour swatch and the opacity slider change
// the tint on the screen and in the settings file.

#include "DesktopSession.h"

#include <core/ColorUtilities.h>

#include <platform/Color.h>
#include <platform/PropertyList.h>

#include <gtest/gtest.h>

#include <optional>

#include <fstream>
#include <iterator>
#include <map>
#include <sstream>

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
    // Shows the main window on the default settings and switches it to Preferences with a click.
    void openPreferences()
    {
        ASSERT_TRUE(session.startCompositor());
        ASSERT_TRUE(session.startBackground());
        probe = session.startMainWindowProbe();
        ASSERT_TRUE(probe);
        ASSERT_TRUE(probe->send("open"));
        ASSERT_TRUE(probe->waitForOutput("probe: opened")) << probe->output();
        expectPixel(kFreeX, kFreeY, presetOverWhite(4, 0.2));
        ASSERT_TRUE(waitForSettledLayout({ "row1" }));
        ASSERT_NE(windowNamed("Preferences"), 0) << "before the click";

        ASSERT_EQ(xdotool("mousemove " + at("row1") + " click 1"), 0);
        ASSERT_TRUE(waitUntil([&] { return windowNamed("Preferences") == 0; })) << probe->output() << session.screenshot("preferences");
        ASSERT_TRUE(waitForSettledLayout({ "swatch0", "knob", "sliderend" })) << probe->output();
    }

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

}
