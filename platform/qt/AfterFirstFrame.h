#pragma once

#include <deque>
#include <functional>
#include <memory>

namespace ns::qt {

// The start's later steps. What the first tinted frame does not need (the tray icons, the windows,
// the sleep watcher) waits until that frame has gone to the X server, then runs from the main
// queue, one step a turn, in the order the steps were deferred; the work for an idle moment (the
// font database) comes a little later. Unless held for a launch, a step runs at once.
class AfterFirstFrame final {
public:
    // Steps wait from now until begin().
    void hold() { m_state->held = true; }
    // Whether a step deferred now runs without waiting for the first frame.
    bool hasBegun() const { return !m_state->held || m_state->begun; }
    void defer(std::function<void()> step);
    // The first frame has gone out: the steps run, and a moment later `last` (work for an idle moment).
    void begin(std::function<void()> last = {});

private:
    struct State {
        std::deque<std::function<void()>> steps;
        bool held = false;
        bool begun = false;
        bool running = false;
    };
    // Queued work holds the state weakly: steps left when the backend goes are dropped.
    static void runNext(const std::shared_ptr<State>&);

    std::shared_ptr<State> m_state = std::make_shared<State>();
};

// Builds the font database and draws a menu off screen (prepareMenus), so that the first menu or
// window drawn with text waits neither for fontconfig nor for the style.
void prepareFonts();

}
