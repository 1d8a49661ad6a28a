#include <platform/ui/AnimationContext.h>
#include <platform/foundation/Log.h>
#include <platform/foundation/RunLoop.h>
#include <platform/foundation/Timer.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace ns {

namespace {

struct Contexts {
    std::vector<std::shared_ptr<AnimationContext>> open;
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
    double s = 0.5 - std::sin(std::asin(1 - 2 * progress) / 3);
    s = std::clamp(s, 0.0, 1.0);
    double r = 1 - s;
    return 3 * r * r * s * 0.42 + 3 * r * s * s * 0.58 + s * s * s;
}

// Sets a new value through `apply`; answers false when the target has gone.
template<class T, class Apply>
bool applyIfChanged(T& shown, T value, const Apply& apply)
{
    if (value == shown)
        return true;
    shown = value;
    return apply && apply(value);
}

}

void AnimationContext::setDuration(double seconds)
{
    m_duration = std::isfinite(seconds) && seconds > 0 ? seconds : 0;
}

void AnimationContext::beginGrouping()
{
    auto group = std::make_shared<AnimationContext>();
    group->m_isGroup = true;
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
    if (m_running == 0)
        complete();
}

void AnimationContext::animationDidEnd(bool fromStep)
{
    if (m_running > 0)
        --m_running;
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
    m_firstLevel = m_level + m_direction;
}

long AnimationContext::Animation::levelOf(double value) const
{
    return static_cast<long>(std::floor(value * m_levels + 0.5));
}

// The moment the curve enters `level`: where it crosses the rounding boundary on the near side.
Date AnimationContext::Animation::dateOfLevel(long level) const
{
    double boundary = (static_cast<double>(level) - 0.5 * static_cast<double>(m_direction)) / m_levels;
    double progress = (boundary - m_from) / (m_to - m_from);
    return m_start + timeFractionOfProgress(progress) * m_duration;
}

// NOTE: the first step goes in the turn that starts the animation and the last in the one that
// ends it (where the curve enters them, the ease would wake the program once more for each), so a
// fade wakes the program once for each level it shows after its first, its end included.
Date AnimationContext::Animation::dateShown(long level) const
{
    if (level == m_firstLevel)
        return m_start;
    return level == m_lastLevel ? m_start + m_duration : dateOfLevel(level);
}

void AnimationContext::Animation::scheduleNextStep()
{
    Date end = m_start + m_duration;
    Date next = end;
    if (m_level != m_lastLevel)
        next = std::min(dateShown(m_level + m_direction), end);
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
    while (level != m_lastLevel && dateShown(level + m_direction) <= now)
        level += m_direction;
    if (level != m_level) {
        m_level = level;
        double value = level == m_lastLevel ? m_to : static_cast<double>(level) / m_levels;
        if (!applyValue(value)) {
            end(true);
            return;
        }
    }
    scheduleNextStep();
}

bool AnimationContext::Animation::applyValue(double value)
{
    return applyIfChanged(m_applied, value, m_apply);
}

void AnimationContext::Animation::cancel()
{
    if (!m_running)
        return;
    auto keepAlive = shared_from_this();
    if (auto timer = m_timer.lock())
        timer->invalidate();
    end(false);
}

void AnimationContext::Animation::end(bool fromStep)
{
    m_running = false;
    m_apply = nullptr;
    if (auto group = std::move(m_group))
        group->animationDidEnd(fromStep);
}

// The frame animations of one group (or one frame animation outside a group): they share the
// start, the duration and the curve, and one timer steps them all.
class AnimationContext::FrameSteps : public std::enable_shared_from_this<AnimationContext::FrameSteps> {
public:
    FrameSteps(std::shared_ptr<AnimationContext> group, Date start, double duration)
        : m_group(std::move(group))
        , m_start(start)
        , m_duration(duration)
    {
    }

    void add(const std::shared_ptr<FrameAnimation>& animation)
    {
        animation->m_steps = weak_from_this();
        m_animations.push_back(animation);
        if (m_group)
            m_group->animationDidStart();
        scheduleNextStep();
    }

    void animationWasCancelled(FrameAnimation& animation)
    {
        auto keepAlive = shared_from_this();
        std::erase_if(m_animations, [&](auto& a) { return a.get() == &animation; });
        if (m_animations.empty()) {
            if (auto timer = m_timer.lock())
                timer->invalidate();
        } else {
            scheduleNextStep();
        }
        if (m_group)
            m_group->animationDidEnd(false);
    }

private:
    // Pixels of the shortest mover; 0 when none moves (the group then only waits for its end).
    double pace() const
    {
        double pace = 0;
        for (auto& animation : m_animations) {
            double pixels = animation->pixels();
            if (pixels > 0 && (pace == 0 || pixels < pace))
                pace = pixels;
        }
        return pace;
    }

    // The moment the curve enters `level` of `pace`: where it crosses the rounding boundary.
    Date dateOfLevel(double level, double pace) const
    {
        return m_start + timeFractionOfProgress((level - 0.5) / pace) * m_duration;
    }

    void scheduleNextStep()
    {
        if (auto timer = m_timer.lock())
            timer->invalidate();
        Date end = m_start + m_duration;
        Date next = end;
        double pace = this->pace();
        double level = std::round(m_progress * pace);
        if (pace > 0 && level < pace)
            next = std::min(dateOfLevel(level + 1, pace), end);
        auto self = shared_from_this();
        // The step timer owns the steps; they only point back at it.
        auto timer = Timer::make(next, 0, false, [self](Timer&) { self->step(); });
        m_timer = timer;
        RunLoop::main().addTimer(timer, RunLoopCommonModes);
    }

    void step()
    {
        auto keepAlive = shared_from_this();
        if (Date::now() >= m_start + m_duration) {
            m_progress = 1;
            auto animations = std::move(m_animations);
            m_animations.clear();
            for (auto& animation : animations) {
                if (animation->m_running)
                    animation->show(1);
            }
            // NOTE: all are in place before the first end, since the last end runs the group's
            // completion.
            for (auto& animation : animations) {
                if (animation->m_running)
                    end(*animation);
            }
            return;
        }
        double pace = this->pace();
        double level = std::round(m_progress * pace);
        // Late on a real clock, several levels may have passed: show only the latest.
        double reached = level;
        while (pace > 0 && reached < pace && dateOfLevel(reached + 1, pace) <= Date::now())
            ++reached;
        if (reached != level) {
            m_progress = reached / pace;
            auto animations = m_animations;
            for (auto& animation : animations) {
                if (animation->m_running && !animation->show(m_progress)) {
                    std::erase(m_animations, animation);
                    end(*animation);
                }
            }
        }
        if (!m_animations.empty())
            scheduleNextStep();
    }

    void end(FrameAnimation& animation)
    {
        animation.m_running = false;
        animation.m_apply = nullptr;
        if (m_group)
            m_group->animationDidEnd(true);
    }

    std::shared_ptr<AnimationContext> m_group;
    Date m_start;
    double m_duration;
    std::vector<std::shared_ptr<FrameAnimation>> m_animations;
    std::weak_ptr<Timer> m_timer;
    double m_progress = 0;
};

std::shared_ptr<AnimationContext::FrameAnimation> AnimationContext::animateFrame(Rect from, Rect to, double scale, FrameAnimation::Apply apply)
{
    auto context = currentContext();
    double duration = context->duration();
    if (!(duration > 0)) {
        if (apply)
            apply(to);
        return nullptr;
    }
    auto animation = std::make_shared<FrameAnimation>(from, to, scale, std::move(apply));
    std::shared_ptr<FrameSteps> steps;
    if (context->m_isGroup)
        steps = context->m_frameSteps.lock();
    if (!steps) {
        auto group = context->m_isGroup ? context : nullptr;
        steps = std::make_shared<FrameSteps>(group, group ? group->m_start : Date::now(), duration);
        if (group)
            group->m_frameSteps = steps;
    }
    steps->add(animation);
    return animation;
}

AnimationContext::FrameAnimation::FrameAnimation(Rect from, Rect to, double scale, Apply apply)
    : m_from(from)
    , m_to(to)
    , m_scale(std::isfinite(scale) && scale > 0 ? scale : 1)
    , m_apply(std::move(apply))
    , m_shown(from)
{
    double largest = std::max({ std::abs(to.origin.x - from.origin.x), std::abs(to.origin.y - from.origin.y),
        std::abs(to.size.width - from.size.width), std::abs(to.size.height - from.size.height) });
    m_pixels = std::round(largest * m_scale);
}

Rect AnimationContext::FrameAnimation::rectAt(double progress) const
{
    if (progress >= 1)
        return m_to;
    // What does not change stays exact: a view that only moves keeps its size.
    auto onGrid = [&](double a, double b) { return a == b ? a : std::round((a + (b - a) * progress) * m_scale) / m_scale; };
    return makeRect(onGrid(m_from.origin.x, m_to.origin.x), onGrid(m_from.origin.y, m_to.origin.y), onGrid(m_from.size.width, m_to.size.width),
        onGrid(m_from.size.height, m_to.size.height));
}

bool AnimationContext::FrameAnimation::show(double progress)
{
    return applyIfChanged(m_shown, rectAt(progress), m_apply);
}

void AnimationContext::FrameAnimation::cancel()
{
    if (!m_running)
        return;
    auto keepAlive = shared_from_this();
    m_running = false;
    m_apply = nullptr;
    if (auto steps = m_steps.lock())
        steps->animationWasCancelled(*this);
}

}
