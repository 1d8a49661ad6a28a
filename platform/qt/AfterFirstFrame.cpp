#include <platform/qt/AfterFirstFrame.h>

#include <platform/foundation/RunLoop.h>
#include <platform/qt/QtMenu.h>

#include <QFontDatabase>

#include <cstdint>

namespace ns::qt {

namespace {

constexpr std::int64_t kStepGap = 1'000'000;
constexpr std::int64_t kIdleDelay = 150'000'000;

}

void AfterFirstFrame::defer(std::function<void()> step)
{
    if (!m_state->held) {
        step();
        return;
    }
    m_state->steps.push_back(std::move(step));
    if (m_state->begun && !m_state->running)
        runNext(m_state);
}

void AfterFirstFrame::begin(std::function<void()> last)
{
    if (!m_state->held || m_state->begun)
        return;
    m_state->begun = true;
    runNext(m_state);
    if (last) {
        // NOTE: the idle work (seconds of the main thread on a cold start) runs once the desktop
        // has answered the steps: the tray has docked and drawn the icon, the windows are up.
        RunLoop::main().after(kIdleDelay, [weak = std::weak_ptr<State>(m_state), last = std::move(last)] {
            if (!weak.expired())
                last();
        });
    }
}

void AfterFirstFrame::runNext(const std::shared_ptr<State>& state)
{
    state->running = !state->steps.empty();
    if (!state->running)
        return;
    // NOTE: not at once: the loop waits for Qt's events between steps, so that what a step set
    // going (an icon's docking and painting) goes on meanwhile.
    RunLoop::main().after(kStepGap, [weak = std::weak_ptr<State>(state)] {
        auto state = weak.lock();
        if (!state)
            return;
        if (state->steps.empty()) {
            state->running = false;
            return;
        }
        auto step = std::move(state->steps.front());
        state->steps.pop_front();
        step();
        runNext(state);
    });
}

void prepareFonts()
{
    QFontDatabase::families();
    // A menu measured and drawn once: the face is open, its glyphs rendered, the style polished.
    prepareMenus();
}

}
