#pragma once

#include <platform/foundation/Date.h>
#include <platform/foundation/Geometry.h>
#include <platform/foundation/Object.h>

#include <cstddef>
#include <functional>
#include <memory>

namespace ns {

class Timer;

// Animation groups. Changes made through animator proxies inside a group are carried out by the
// main run loop over the group's duration; once every animation of a closed group has ended
// (finished, cancelled, replaced, or its target gone) the group's completion handler runs, once.
//
// When the completion runs:
// - a group that has nothing running when it closes (duration 0, no animated change at all, or
//   every change already cancelled) runs its completion at once, inside endGrouping /
//   runAnimationGroup, so "duration 0 applies at once and completes" holds before the call returns;
// - a group whose last animation finishes runs it from that animation's last step, with the clock
//   standing at the end of the duration;
// - a group whose last animation is cancelled or replaced runs it from the main queue, never inside
//   the call that cancelled it.
//
// Every animation of a group starts at the moment the group opened, however long filling it took,
// so the windows of one fade reach each level together and the run loop changes them in one turn.
//
// Outside any group, currentContext() is the outermost context: animator changes made there use its
// duration (0.25 s unless set) and belong to no group; its completion handler never runs.
class AnimationContext final : public Object {
    NS_OBJECT(AnimationContext, Object)
public:
    using Changes = std::function<void(AnimationContext&)>;
    using CompletionHandler = std::function<void()>;

    static constexpr double DefaultDuration = 0.25;

    // Opens a group, runs `changes` with it, closes it. `completion` is the group's completion
    // handler; `changes` may replace it through setCompletionHandler.
    static void runAnimationGroup(const Changes& changes, CompletionHandler completion = {});
    static void beginGrouping();
    static void endGrouping();
    // The innermost open group, or the outermost context outside any group. Never null.
    static std::shared_ptr<AnimationContext> currentContext();

    double duration() const { return m_duration; }
    // Negative and NaN durations count as 0.
    void setDuration(double seconds);
    const CompletionHandler& completionHandler() const { return m_completion; }
    void setCompletionHandler(CompletionHandler handler) { m_completion = std::move(handler); }

    // One value carried by the run loop from `from` to `to` along the ease-in-out curve. It is set
    // through `apply` only when its shown value changes, `levels` steps per unit (255 for an 8-bit
    // opacity), so the loop sleeps between those moments. Each step sets the level it reaches
    // (k / levels); the last sets exactly `to`, and the animation ends at the end of the duration.
    // `apply` answers false when its target has gone: the animation then ends at that step.
    class Animation : public std::enable_shared_from_this<Animation> {
    public:
        using Apply = std::function<bool(double)>;

        // Stops where it stands; counts as ended for its group.
        void cancel();
        bool isRunning() const { return m_running; }

        Animation(std::shared_ptr<AnimationContext> group, double from, double to, double levels, Date start, double duration, Apply apply);

    private:
        friend class AnimationContext;
        long levelOf(double value) const;
        Date dateOfLevel(long level) const;
        // When `level` is shown: where the curve enters it, but the first level toward the target
        // at the start and the target's at the end.
        Date dateShown(long level) const;
        void scheduleNextStep();
        void step();
        bool applyValue(double);
        void end(bool fromStep);

        std::shared_ptr<AnimationContext> m_group;
        double m_from;
        double m_to;
        double m_levels;
        Date m_start;
        double m_duration;
        Apply m_apply;
        double m_applied;
        long m_level;
        long m_firstLevel;
        long m_lastLevel;
        long m_direction;
        std::weak_ptr<Timer> m_timer;
        bool m_running = true;
    };

    // For animator proxies: animates a value in the current context, over its duration. With a
    // duration of 0 the value is applied at once and no animation is made (nullptr).
    static std::shared_ptr<Animation> animate(double from, double to, double levels, Animation::Apply apply);

    class FrameSteps;

    // One rectangle carried by the run loop from `from` to `to` along the ease-in-out curve, on a
    // grid of `scale` device pixels a point: between the two ends every coordinate that changes lies
    // on that grid (what does not change stays exact), and it sets a rectangle only when it differs
    // from the last.
    //
    // NOTE: the frame animations of one group step together, in the same turns, paced by the one
    // that crosses the fewest device pixels: at each step that one moves by one pixel and every
    // other by one or more, so no step shows a view standing still while another moves, and a
    // slide costs no more repaints than the positions of its shortest mover. A frame animation
    // outside any group paces itself.
    class FrameAnimation : public std::enable_shared_from_this<FrameAnimation> {
    public:
        using Apply = std::function<bool(Rect)>;

        // Stops where it stands; counts as ended for its group.
        void cancel();
        bool isRunning() const { return m_running; }

        FrameAnimation(Rect from, Rect to, double scale, Apply apply);

    private:
        friend class FrameSteps;
        // Device pixels of the largest change of an edge or size; 0 when nothing visibly moves.
        double pixels() const { return m_pixels; }
        Rect rectAt(double progress) const;
        // False when the target has gone.
        bool show(double progress);

        Rect m_from;
        Rect m_to;
        double m_scale;
        double m_pixels;
        Apply m_apply;
        Rect m_shown;
        std::weak_ptr<FrameSteps> m_steps;
        bool m_running = true;
    };

    // For animator proxies of views: animates a frame in the current context over its duration.
    // With a duration of 0 the frame is applied at once and no animation is made (nullptr).
    static std::shared_ptr<FrameAnimation> animateFrame(Rect from, Rect to, double scale, FrameAnimation::Apply apply);

    AnimationContext() = default;

private:
    void animationDidStart() { ++m_running; }
    void animationDidEnd(bool fromStep);
    void close();
    void complete();

    double m_duration = DefaultDuration;
    Date m_start;
    std::weak_ptr<FrameSteps> m_frameSteps;
    CompletionHandler m_completion;
    std::size_t m_running = 0;
    bool m_isGroup = false;
    bool m_closed = false;
    bool m_completed = false;
};

}
