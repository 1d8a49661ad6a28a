#pragma once

#include <platform/ui/AnimationContext.h>
#include <platform/foundation/Date.h>
#include <platform/foundation/Object.h>

#include <memory>

namespace ns {

class Timer;
class View;

// A push transition of a container's subviews: the incoming view slides in from one side while the
// outgoing one slides out on the other, at a constant speed, over the duration. Installed as the
// container's animation for the key "subviews", it plays when a subview is replaced through
// replaceSubview below.
//
// The subviews change at once; only the outgoing view stays in the container while the slide
// lasts, below the incoming one, and leaves it when the slide ends. The slide belongs to the
// animation group that is open when it starts: the group completes when the slide has ended.
class Transition final : public Object {
    NS_OBJECT(Transition, Object)
public:
    enum class Subtype {
        FromLeft,
        FromRight,
    };

    Transition(Subtype subtype, double duration) : m_subtype(subtype), m_duration(duration) { }

    Subtype subtype() const { return m_subtype; }
    double duration() const { return m_duration; }
    bool isRunning() const { return m_running; }
    // Ends a running slide at once: the incoming view in place, the outgoing one gone.
    void finish();

    // Makes `transition` the container's "subviews" animation, in place of any other; a slide of
    // the one it replaces ends first.
    static void install(View& container, std::shared_ptr<Transition> transition);

    // `replacement` takes `old`'s place in `container`, with the container's "subviews" transition
    // when it has one (a running slide of it ends first); at once without.
    static void replaceSubview(View& container, const std::shared_ptr<View>& old, const std::shared_ptr<View>& replacement);

private:
    void start(View& container, const std::shared_ptr<View>& old, const std::shared_ptr<View>& replacement);
    void scheduleStep();
    void step();
    void place(double progress);
    void end(bool cancelGroupToken);

    Subtype m_subtype;
    double m_duration;
    bool m_running = false;
    std::weak_ptr<View> m_container;
    std::weak_ptr<View> m_incoming;
    std::shared_ptr<View> m_outgoing;
    double m_incomingX = 0;
    double m_outgoingX = 0;
    Date m_start;
    long m_steps = 1;
    long m_step = 0;
    std::weak_ptr<Timer> m_timer;
    std::weak_ptr<AnimationContext::Animation> m_groupToken;
};

}
