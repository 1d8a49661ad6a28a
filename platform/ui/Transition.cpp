/*
 * Slides two subviews of a container by moving their frame origins in timed steps. replaceSubview
 * ends a running slide, swaps the views and calls start, which puts the old view back below the
 * new one. From there scheduleStep and step take turns, with one single-shot timer per step. A
 * one-value animation in the open group closes the slide, or finish does so earlier; both go
 * through end, which restores the origins and removes the outgoing view.
 */
#include <platform/foundation/RunLoop.h>
#include <platform/foundation/Timer.h>
#include <platform/ui/Transition.h>
#include <platform/ui/View.h>

#include <algorithm>
#include <cmath>

namespace ns {

namespace {

constexpr const char* kSubviewsKey = "subviews";

std::shared_ptr<Transition> subviewsTransition(const View& container)
{
    auto it = container.animations().find(kSubviewsKey);
    // An animation of another type under the key counts as no transition.
    return it == container.animations().end() ? nullptr : std::dynamic_pointer_cast<Transition>(it->second);
}

void setOriginX(View& view, double x)
{
    auto frame = view.frame();
    frame.origin.x = x;
    view.setFrame(frame);
}

}

void Transition::install(View& container, std::shared_ptr<Transition> transition)
{
    // Installing the transition that is already in place leaves its slide running.
    if (auto running = subviewsTransition(container); running && running != transition)
        running->finish();
    container.setAnimations({ { kSubviewsKey, std::move(transition) } });
}

void Transition::replaceSubview(View& container, const std::shared_ptr<View>& old, const std::shared_ptr<View>& replacement)
{
    if (old == replacement)
        return;
    auto transition = subviewsTransition(container);
    // Ending the old slide first puts its views back at their own x, so start records resting
    // positions and not places halfway.
    if (transition)
        transition->finish();
    // Read before the swap, which clears the old view's superview.
    bool wasSubview = old && old->superview().get() == &container;
    container.replaceSubview(old, replacement);
    if (transition && wasSubview && replacement && replacement->superview().get() == &container && transition->m_duration > 0)
        transition->start(container, old, replacement);
}

void Transition::start(View& container, const std::shared_ptr<View>& old, const std::shared_ptr<View>& replacement)
{
    auto self = std::static_pointer_cast<Transition>(shared_from_this());
    m_running = true;
    m_container = std::static_pointer_cast<View>(container.shared_from_this());
    m_incoming = replacement;
    m_outgoing = old;
    m_incomingX = replacement->frame().origin.x;
    m_outgoingX = old->frame().origin.x;
    container.addSubview(old, WindowOrderingMode::Below, replacement);
    m_start = Date::now();
    // One step per point the views travel: they move only when what is shown moves.
    m_steps = std::max(1L, std::lround(container.bounds().width()));
    m_step = 0;
    place(0);

    // NOTE: the slide joins the open animation group through one animation that applies a single
    // value, at its end (fewer than half a level per unit), so the group completes when it ends.
    auto context = AnimationContext::currentContext();
    // The group's duration is borrowed for this one animation and put back, so later animations in
    // the group keep theirs.
    double groupDuration = context->duration();
    context->setDuration(m_duration);
    std::weak_ptr<Transition> weakSelf = self;
    m_groupToken = AnimationContext::animate(0, 1, 0.25, [weakSelf](double) {
        if (auto transition = weakSelf.lock())
            transition->end(false);
        return true;
    });
    context->setDuration(groupDuration);
    scheduleStep();
}

void Transition::scheduleStep()
{
    // The timed steps stop one short of the full distance: of 320 steps the last timed one is 319,
    // and end sets the final place.
    if (!m_running || m_step + 1 >= m_steps)
        return;
    std::weak_ptr<Transition> weakSelf = std::static_pointer_cast<Transition>(shared_from_this());
    // Counted from m_start and not from now, so late timers do not add up to a longer slide.
    Date next = m_start + m_duration * static_cast<double>(m_step + 1) / static_cast<double>(m_steps);
    auto timer = Timer::make(next, 0, false, [weakSelf](Timer&) {
        if (auto transition = weakSelf.lock())
            transition->step();
    });
    m_timer = timer;
    RunLoop::main().addTimer(timer, RunLoopCommonModes);
}

void Transition::step()
{
    if (!m_running)
        return;
    double elapsed = Date::now() - m_start;
    // With 100 steps over 0.5 seconds, 0.123 seconds reach 24.6, so step 24. The small addend
    // keeps rounding from dropping a timer that fires on time to the step before.
    long reached = static_cast<long>(std::floor(elapsed / m_duration * static_cast<double>(m_steps) + 1e-9));
    // Moves on by at least one step and skips those a late timer missed. The bounds stay in order
    // because scheduleStep sets a timer only while m_step + 1 is below m_steps.
    m_step = std::clamp(reached, m_step + 1, m_steps - 1);
    place(static_cast<double>(m_step) / static_cast<double>(m_steps));
    scheduleStep();
}

void Transition::place(double progress)
{
    auto container = m_container.lock();
    auto incoming = m_incoming.lock();
    if (!container)
        return;
    double width = container->bounds().width();
    double side = m_subtype == Subtype::FromRight ? 1 : -1;
    // FromRight at width 100 and progress 0.25 puts the incoming view 75 right of its place and
    // the outgoing one 25 left of its own.
    if (incoming)
        setOriginX(*incoming, m_incomingX + side * width * (1 - progress));
    if (m_outgoing)
        setOriginX(*m_outgoing, m_outgoingX - side * width * progress);
}

void Transition::finish()
{
    end(true);
}

void Transition::end(bool cancelGroupToken)
{
    if (!m_running)
        return;
    // Cleared first, so that a call back into end from the work below returns at once.
    m_running = false;
    if (auto timer = m_timer.lock())
        timer->invalidate();
    auto container = m_container.lock();
    if (auto incoming = m_incoming.lock())
        setOriginX(*incoming, m_incomingX);
    // The local reference keeps the view alive until its x is restored, even if the container held
    // the only other one.
    if (auto outgoing = std::move(m_outgoing)) {
        if (container && outgoing->superview() == container)
            outgoing->removeFromSuperview();
        setOriginX(*outgoing, m_outgoingX);
    }
    if (auto token = m_groupToken.lock(); token && cancelGroupToken)
        token->cancel();
}

}
