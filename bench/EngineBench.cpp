// Figures for the tint engine on the manual clock: opacity updates per panel for a fade, run-loop
// wake-ups over a day with the schedule on, and the CPU time of simulating a year of schedules.
// Each scenario runs in a child process of its own, so the engine starts fresh every time.

#include <core/ColorUtilities.h>
#include <core/NVDuskWarden.h>
#include <core/XSUserDefaults.h>

#include <platform/ui/Backend.h>
#include <platform/foundation/Calendar.h>
#include <platform/foundation/Clock.h>
#include <platform/foundation/RunLoop.h>
#include <platform/ui/Window.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The headless world, counting what the engine asks of a desktop.
class CountingBackend final : public ns::Backend {
public:
    // Lays the screens side by side so that none overlap: four of them start at x = 0, 1920, 3840
    // and 5760. Their numbers count from 1.
    explicit CountingBackend(int screenCount)
    {
        for (int i = 0; i < screenCount; ++i)
            m_screens.push_back({ ns::makeRect(1920.0 * i, 0, 1920, 1080), static_cast<std::uint32_t>(i + 1), { 0x10 + i, 0x0600, {} } });
    }
    // Waiting is left to the current clock, which World has made the manual one, so simulated time
    // passes here rather than real time.
    void waitForEvents(std::optional<ns::Date> deadline) override { ns::Clock::current().waitUntil(deadline); }
    std::vector<ns::ScreenRecord> screens() const override { return m_screens; }
    void windowDidChange(ns::Window& window, ns::WindowChange change) override
    {
        // Keyed by window number: a panel the engine replaces counts as another panel, and one
        // that never changes opacity gets no entry.
        if (change == ns::WindowChange::Opacity)
            ++opacityUpdates[window.windowNumber()];
    }
    std::map<std::uint64_t, int> opacityUpdates;

private:
    std::vector<ns::ScreenRecord> m_screens;
};

// One scenario's surroundings. The clock and the backend are installed before the engine is first
// asked for, since its panels, timers and fades depend on both. The engine is set up but not
// started, so the scenario chooses the moment.
struct World {
    std::shared_ptr<ns::ManualClock> clock;
    CountingBackend* backend = nullptr; // owned by ns::Backend once installed
    std::shared_ptr<NVDuskWarden> engine;

    explicit World(int screens)
    {
        clock = ns::ManualClock::install(ns::Calendar::current().dateFrom(2026, 3, 2, 7, 0, 0));
        auto owned = std::make_unique<CountingBackend>(screens);
        // Taken before the move below, which leaves the unique pointer empty.
        backend = owned.get();
        ns::Backend::install(std::move(owned));
        engine = NVDuskWarden::sharedInstance();
        engine->setTintColor(nv_defaultColors()[4]);
        engine->setAlphaValue(0.2);
    }
    // The offset is simply added to the day of the month: at(365, 0, 0) asks for day 367 of March
    // and relies on the calendar to carry that to 2 March 2027.
    ns::Date at(int day, int hour, int minute) const { return ns::Calendar::current().dateFrom(2026, 3, 2 + day, hour, minute, 0); }
    void useSchedule()
    {
        // The engine reads only the hour and minute of these, so day 0 serves for every day.
        // Before start() they are just stored; no timer is armed yet.
        engine->setStartTime(at(0, 8, 0));
        engine->setEndTime(at(0, 17, 0));
        engine->setScheduleEnabled(true);
    }
    double updatesPerPanel() const
    {
        // Without this the mean would be 0 divided by 0.
        if (backend->opacityUpdates.empty())
            return 0;
        double total = 0;
        for (auto& [window, count] : backend->opacityUpdates)
            total += count;
        return total / static_cast<double>(backend->opacityUpdates.size());
    }
};

// User plus system time of this process alone. A forked child starts from zero, so earlier
// scenarios add nothing.
double cpuSeconds()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) + static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

void scheduleFade(int screens)
{
    World world(screens);
    world.useSchedule();
    world.engine->start(); // 07:00: outside, the 08:00 start is armed
    // Drops whatever was counted while starting, so that only the boundary's fade is measured.
    world.backend->opacityUpdates.clear();
    // The fade runs from 08:00:00 to about 08:00:30, so stopping at 08:01 takes in all of it.
    ns::RunLoop::main().runUntil(world.at(0, 8, 1));
    std::printf("30 s schedule fade, %d screen(s): %.0f opacity updates per panel\n", screens, world.updatesPerPanel());
}

void userFade(int screens)
{
    World world(screens);
    world.backend->opacityUpdates.clear();
    // Switching the flag on starts the engine with its animated show, so start() is not called
    // here.
    world.engine->setEnabled(true);
    ns::RunLoop::main().runFor(1);
    std::printf("0.2 s enable fade, %d screen(s): %.0f opacity updates per panel\n", screens, world.updatesPerPanel());
}

void dayOfWakeUps()
{
    World world(1);
    world.useSchedule();
    // Back from 07:00 to midnight before the start, so that the first timer is worked out from
    // 00:00 and the run covers a whole day.
    world.clock->setNow(world.at(0, 0, 0));
    world.engine->start();
    auto& loop = ns::RunLoop::main();
    auto before = loop.wakeUps();
    // Stops a millisecond short of the boundary, so the wake-up at 08:00 falls into the next
    // count.
    loop.runUntil(world.at(0, 8, 0) + -0.001);
    auto beforeStart = loop.wakeUps() - before;
    loop.runUntil(world.at(0, 8, 1) + 30);
    auto startBurst = loop.wakeUps() - before - beforeStart;
    loop.runUntil(world.at(0, 17, 0) + -0.001);
    // The counter only runs on, so each stretch is the reading less the stretches before it:
    // readings of 3, 40 and 42 above the first give 3, 37 and 2.
    auto between = loop.wakeUps() - before - beforeStart - startBurst;
    loop.runUntil(world.at(1, 0, 0));
    auto total = loop.wakeUps() - before;
    std::printf("24 h with the schedule on: %llu run-loop wake-ups (00:00-08:00: %llu, the 08:00 boundary and its fade: %llu, "
                "08:01-17:00: %llu, the rest of the day: %llu)\n",
        static_cast<unsigned long long>(total), static_cast<unsigned long long>(beforeStart), static_cast<unsigned long long>(startBurst),
        static_cast<unsigned long long>(between), static_cast<unsigned long long>(total - beforeStart - startBurst - between));
}

void yearOfSchedules()
{
    World world(2);
    world.useSchedule();
    world.clock->setNow(world.at(0, 0, 0));
    world.engine->start();
    // Read after start(), so that setting up is left out of the CPU figure.
    double begin = cpuSeconds();
    auto wakeUps = ns::RunLoop::main().wakeUps();
    ns::RunLoop::main().runUntil(world.at(365, 0, 0));
    double spent = cpuSeconds() - begin;
    std::printf("a year of daily schedules on 2 screens: %.3f s CPU, %llu wake-ups\n", spent,
        static_cast<unsigned long long>(ns::RunLoop::main().wakeUps() - wakeUps));
}

}

int main()
{
    // A writable array, because mkdtemp puts the folder's real name in place of the X's.
    char folder[] = "/tmp/dw-bench-XXXXXX";
    if (!mkdtemp(folder))
        return 1;
    // Both are set before the first fork, so every child inherits them. The fixed zone gives the
    // same daylight-saving days on any machine.
    setenv("XDG_CONFIG_HOME", folder, 1);
    setenv("TZ", "Europe/Berlin", 1);

    std::vector<std::function<void()>> scenarios = {
        [] { scheduleFade(1); },
        [] { scheduleFade(4); },
        [] { userFade(1); },
        [] { userFade(4); },
        dayOfWakeUps,
        yearOfSchedules,
    };
    int failures = 0;
    for (auto& scenario : scenarios) {
        // Text still buffered at the fork would be copied into the child and printed twice.
        std::fflush(stdout);
        pid_t child = fork();
        if (child == 0) {
            scenario();
            std::fflush(stdout);
            // Leaves without exit handlers or static destructors. It does not flush stdio either,
            // hence the flush before it.
            _exit(0);
        }
        int status = 0;
        waitpid(child, &status, 0);
        // The exit status means something only after a normal exit, so a child ended by a signal
        // is caught by the first test.
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
            ++failures;
    }
    std::filesystem::remove_all(folder);
    return failures ? 1 : 0;
}
