/*
 * Runs timed value changes on the main run loop and reports when a group of them is done. Contexts
 * form a stack: animate takes its duration from the top one, and an animation started inside a
 * group is counted by it until it ends or is cancelled. Each animation wakes when its rounded
 * value is due to change, not at a fixed frame rate. A group completes once it is closed and its
 * count is zero, so both closing and the last ending can trigger the handler. The stack is shared
 * state without a lock.
 */
#include <platform/AnimationContext.h>
#include <platform/Log.h>
#include <platform/RunLoop.h>
#include <platform/Timer.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace ns {

namespace {

struct Contexts {
    std::vector<std::shared_ptr<AnimationContext>> open;
    // Used while no group is open. It is not a group, so its animations start at their own time
    // and are not counted.
    std::shared_ptr<AnimationContext> outermost = std::make_shared<AnimationContext>();
};

Contexts& contexts()
{
    static Contexts state;
    return state;
}

// The ease-in-out curve, a cubic Bézier through (0.42, 0) and (0.58, 1). Its y(s) is 3s² - 2s³,
// which inverts in closed form, so the time of a given progress needs no iteration.
double timeFractionOfProgress(double progress)
{
    progress = std::clamp(progress, 0.0, 1.0);
    // Solves 3s² - 2s³ = progress by the root that lies in 0 to 1. Progress 0 gives asin(1) / 3 =
    // π/6, whose sine is 0.5, so s is 0. Progress 0.5 gives s = 0.5 and a time of 0.1575 + 0.2175
    // + 0.125 = 0.5.
    double s = 0.5 - std::sin(std::asin(1 - 2 * progress) / 3);
    s = std::clamp(s, 0.0, 1.0);
    double r = 1 - s;
    return 3 * r * r * s * 0.42 + 3 * r * s * s * 0.58 + s * s * s;
}

}

void AnimationContext::setDuration(double seconds)
{
    // Negative, infinite and NaN durations become 0, which makes animate apply the target at once.
    m_duration = std::isfinite(seconds) && seconds > 0 ? seconds : 0;
}

void AnimationContext::beginGrouping()
{
    auto group = std::make_shared<AnimationContext>();
    group->m_isGroup = true;
    // One start time for the whole group keeps its animations in step, however long the code
    // between them takes.
    group->m_start = Date::now();
    contexts().open.push_back(std::move(group));
}

void AnimationContext::endGrouping()
{
    auto& open = contexts().open;
    if (open.empty()) {
        log("AnimationContext: endGrouping without a matching beginGrouping was ignored.");
        return;
    }
    // Taken off the stack before closing, because close may run the completion handler at once,
    // and that handler may open groups of its own.
    auto group = std::move(open.back());
    open.pop_back();
    group->close();
}

void AnimationContext::runAnimationGroup(const Changes& changes, CompletionHandler completion)
{
    beginGrouping();
    auto group = contexts().open.back();
    group->setCompletionHandler(std::move(completion));
    if (changes)
        changes(*group);
    // Close this group even when `changes` left inner groups open.
    auto& open = contexts().open;
    auto it = std::find(open.begin(), open.end(), group);
    if (it != open.end())
        open.erase(it, open.end());
    group->close();
}

std::shared_ptr<AnimationContext> AnimationContext::currentContext()
{
    auto& state = contexts();
    return state.open.empty() ? state.outermost : state.open.back();
}

std::shared_ptr<AnimationContext::Animation> AnimationContext::animate(double from, double to, double levels, Animation::Apply apply)
{
    auto context = currentContext();
    double duration = context->duration();
    // No animation is made here: the target is applied directly, nothing is counted by the group,
    // and the caller gets null.
    if (!(duration > 0)) {
        if (apply)
            apply(to);
        return nullptr;
    }
    auto group = context->m_isGroup ? context : nullptr;
    auto animation = std::make_shared<Animation>(group, from, to, levels, group ? group->m_start : Date::now(), duration, std::move(apply));
    if (group)
        group->animationDidStart();
    animation->scheduleNextStep();
    return animation;
}

void AnimationContext::close()
{
    m_closed = true;
    // A group in which nothing is running completes immediately, inside the call that closes it.
    if (m_running == 0)
        complete();
}

void AnimationContext::animationDidEnd(bool fromStep)
{
    if (m_running > 0)
        --m_running;
    // While the group is still open, a count of zero is not the end, since more animations may
    // follow; close checks again.
    if (!m_closed || m_running > 0 || m_completed)
        return;
    if (fromStep) {
        complete();
        return;
    }
    // NOTE: a cancel comes from inside someone's call (a setter, a new fade); the completion must
    // not run in the middle of it.
    auto self = std::static_pointer_cast<AnimationContext>(shared_from_this());
    mainQueue().async([self] { self->complete(); });
}

void AnimationContext::complete()
{
    if (m_completed)
        return;
    // The flag is set and the handler moved out before the call, so it runs at most once even if
    // it leads back here.
    m_completed = true;
    auto handler = std::move(m_completion);
    m_completion = nullptr;
    if (handler)
        handler();
}

AnimationContext::Animation::Animation(std::shared_ptr<AnimationContext> group, double from, double to, double levels, Date start, double duration, Apply apply)
    : m_group(std::move(group))
    , m_from(from)
    , m_to(to)
    , m_levels(levels)
    , m_start(start)
    , m_duration(duration)
    , m_apply(std::move(apply))
    , m_applied(from)
{
    m_level = levelOf(from);
    m_lastLevel = levelOf(to);
    m_direction = m_lastLevel > m_level ? 1 : (m_lastLevel < m_level ? -1 : 0);
}

long AnimationContext::Animation::levelOf(double value) const
{
    // Rounds to the nearest step: with 255 levels, 0.5 becomes floor(127.5 + 0.5) = 128.
    return static_cast<long>(std::floor(value * m_levels + 0.5));
}

// The moment the curve enters `level`: where it crosses the rounding boundary on the near side.
Date AnimationContext::Animation::dateOfLevel(long level) const
{
    // With 255 levels, rising from 0 enters level 1 at 0.5/255, and falling from 1 enters level
    // 254 at 254.5/255. Callers ask only while the level differs from the last one, so the
    // division below does not meet equal ends.
    double boundary = (static_cast<double>(level) - 0.5 * static_cast<double>(m_direction)) / m_levels;
    double progress = (boundary - m_from) / (m_to - m_from);
    return m_start + timeFractionOfProgress(progress) * m_duration;
}

void AnimationContext::Animation::scheduleNextStep()
{
    Date end = m_start + m_duration;
    Date next = end;
    // When the rounded value has no further change, a single timer waits for the end, so the
    // animation still lasts its full duration.
    if (m_level != m_lastLevel)
        next = std::min(dateOfLevel(m_level + m_direction), end);
    auto self = shared_from_this();
    // The step timer owns the animation; the animation only points back at it.
    auto timer = Timer::make(next, 0, false, [self](Timer&) { self->step(); });
    m_timer = timer;
    RunLoop::main().addTimer(timer, RunLoopCommonModes);
}

void AnimationContext::Animation::step()
{
    if (!m_running)
        return;
    auto keepAlive = shared_from_this();
    Date now = Date::now();
    if (now >= m_start + m_duration) {
        if (applyValue(m_to))
            m_level = m_lastLevel;
        end(true);
        return;
    }
    // Late on a real clock, several levels may have passed: show only the latest.
    long level = m_level;
    while (level != m_lastLevel && dateOfLevel(level + m_direction) <= now)
        level += m_direction;
    if (level != m_level) {
        m_level = level;
        // The last level uses the exact target, not its rounded form, so the later call at the end
        // finds the value already applied.
        double value = level == m_lastLevel ? m_to : static_cast<double>(level) / m_levels;
        // A false answer from the callback stops the animation early; the group still counts it as
        // ended.
        if (!applyValue(value)) {
            end(true);
            return;
        }
    }
    scheduleNextStep();
}

bool AnimationContext::Animation::applyValue(double value)
{
    // An unchanged value counts as success without calling the callback; the starting value is
    // taken as already applied.
    if (value == m_applied)
        return true;
    m_applied = value;
    return m_apply && m_apply(value);
}

void AnimationContext::Animation::cancel()
{
    if (!m_running)
        return;
    // The timer's closure may hold the last reference, and invalidating the timer could release it
    // in the middle of this method.
    auto keepAlive = shared_from_this();
    if (auto timer = m_timer.lock())
        timer->invalidate();
    end(false);
}

void AnimationContext::Animation::end(bool fromStep)
{
    m_running = false;
    m_apply = nullptr;
    // The group is moved out, so it is told of this animation's end once.
    if (auto group = std::move(m_group))
        group->animationDidEnd(fromStep);
}

}
