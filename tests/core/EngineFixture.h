/*
 * Sets up the engine at a fixed moment with two screens and a known tint, and gives tests ways to
 * move time and read the outcome. The constructor records the engine's key-value changes and
 * counts its schedule notices. Tests then store a schedule, run the loop forward and look at the
 * panels on screen, the armed timer and the recorded changes.
 */
#pragma once

#include "../support/TestSupport.h"

#include <core/ColorUtilities.h>
#include <core/NVDuskWarden.h>
#include <core/XSUserDefaults.h>

#include <platform/foundation/Calendar.h>
#include <platform/foundation/NotificationCenter.h>
#include <platform/foundation/Notifications.h>
#include <platform/foundation/RunLoop.h>
#include <platform/foundation/Timer.h>
#include <platform/ui/Window.h>

#include <optional>
#include <string>
#include <vector>

namespace dw::test {

// Two screens of different makes; tests replace them where they need others.
inline ns::ScreenRecord screenRecord(std::uint32_t number, double x, std::int64_t product, std::int64_t vendor)
{
    return { ns::makeRect(x, 0, 1280, 800), number, { product, vendor, { { "en_US", "Screen " + std::to_string(number) } } } };
}

// The engine in a headless world: Monday 2 March 2026, 12:00 in Europe/Berlin, the blue tint at 0.2.
class EngineTest : public HeadlessTest {
protected:
    EngineTest()
    {
        // The clock and the screens are set before the engine is first asked for here, so that it
        // meets these values from the start.
        setTime(12, 0);
        ns::HeadlessBackend::active()->setScreens({ screenRecord(1, 0, 0x10, 0x0600), screenRecord(2, 1280, 0x20, 0x0600) });
        engine = NVDuskWarden::sharedInstance();
        engine->setTintColor(nv_defaultColors()[4]);
        engine->setAlphaValue(0.2);
        for (auto key : { "active", "enabled", "paused", "startTime", "endTime", "scheduleEnabled" })
            engine->addObserver(announcements, key, ns::KeyValueObservingOptionNew, nullptr);
        // Discards what was recorded during setup, so that tests see just their own changes.
        announcements->take();
        ns::NotificationCenter::defaultCenter().addObserver(NVDuskWarden::ScheduleDidFireNotification, nullptr,
            [this](const ns::Notification&) { ++scheduleNotices; });
    }

    ns::Date day(int dayOffset, int hour, int minute, int second = 0) const
    {
        // Day 0 is 2 March, so an offset of 1 gives 3 March.
        return localDate(2026, 3, 2 + dayOffset, hour, minute, second);
    }
    void setTime(int hour, int minute, int second = 0) { clock->setNow(day(0, hour, minute, second)); }
    ns::Date timeOfDay(int hour, int minute) const { return day(0, hour, minute); }
    void run(double seconds) { ns::RunLoop::main().runFor(seconds); }

    // Stores a schedule on the (stopped) engine.
    void useSchedule(int startHour, int startMinute, int endHour, int endMinute)
    {
        engine->setStartTime(timeOfDay(startHour, startMinute));
        engine->setEndTime(timeOfDay(endHour, endMinute));
        engine->setScheduleEnabled(true);
        announcements->take();
    }

    static std::vector<std::shared_ptr<ns::Window>> panelsOnScreen()
    {
        std::vector<std::shared_ptr<ns::Window>> panels;
        for (auto& window : ns::Window::orderedWindows()) {
            if (window->className() == "Panel")
                panels.push_back(window);
        }
        return panels;
    }
    static double shownAlpha()
    {
        auto panels = panelsOnScreen();
        // -1 means no panel, which keeps that case apart from a panel faded to 0.
        return panels.empty() ? -1 : panels.front()->alphaValue();
    }

    struct Armed {
        ns::Date fireDate;
        bool show;
    };
    std::optional<Armed> armed() const
    {
        auto& timer = engine->scheduleTimer();
        // An invalidated timer counts as none, the same as a missing one.
        if (!timer || !timer->isValid())
            return std::nullopt;
        return Armed { timer->fireDate(), timer->userInfo().boolValue() };
    }

    // Runs until every fade has ended, past a schedule boundary that falls in the meantime.
    void settle()
    {
        // One second longer than the 30 s fade. If a boundary is then under 35 s away, the loop
        // runs past it and its fade: from 16:59:00 the first run ends at 16:59:31, 17:00 is 29 s
        // off, and the next run ends at 17:00:31. Each turn looks at the timer armed by then.
        run(31);
        for (auto a = armed(); a && a->fireDate - ns::Date::now() < 35; a = armed())
            ns::RunLoop::main().runUntil(a->fireDate + 31);
    }

    // The panels on screen agree with `active` once every fade has ended.
    void expectSettledAndConsistent()
    {
        settle();
        EXPECT_EQ(!panelsOnScreen().empty(), engine->isActive());
        EXPECT_EQ(engine->isActive(), engine->wasLastVisible());
    }

    std::shared_ptr<NVDuskWarden> engine;
    std::shared_ptr<Announcements> announcements = std::make_shared<Announcements>();
    int scheduleNotices = 0;
};

}
