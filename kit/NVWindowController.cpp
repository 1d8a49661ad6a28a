/*
 * Prepares a window after loading, runs it as a sheet and turns finger movements into swipe calls.
 * The touches at a gesture's start are kept in a map; at its end they are matched by identity,
 * their horizontal movements are summed and the map is emptied. A sheet opened by
 * beginSheetInWindow is ended by closeSheet, and the completion block orders it out.
 */
#include <kit/NVWindowController.h>

#include <platform/foundation/System.h>
#include <platform/ui/Appearance.h>
#include <platform/ui/Application.h>

#include <cmath>

namespace {

// The core-library version of OS X 10.9, the first with appearances.
constexpr double kFirstAppearanceVersion = 855.11;
constexpr float kSwipeThreshold = 0.3f;
constexpr std::size_t kSwipeTouches = 2;

}

void NVWindowController::awakeFromNib()
{
    ns::WindowController::awakeFromNib();
    if (ns::System::foundationVersionNumber() >= kFirstAppearanceVersion && ns::System::classExists("NSAppearance")
        && ns::System::classRespondsToSelector("NSAppearance", "appearanceNamed:")) {
        if (auto w = window())
            w->setAppearance(ns::Appearance::appearanceNamed(ns::AppearanceNameAqua));
    }
    if (wantsSwipeEvents())
        m_touches.emplace();
    if (!m_viewIsLoaded) {
        nv_viewDidLoad();
        m_viewIsLoaded = true;
    }
}

void NVWindowController::beginSheetInWindow(const std::shared_ptr<ns::Window>& parent)
{
    nv_sheetWillAppear();
    // The block holds the controller weakly, so an open sheet does not keep it alive.
    // shared_from_this() needs the controller to be owned by a shared_ptr, as controller<C>()
    // arranges.
    std::weak_ptr<NVWindowController> weakSelf = std::static_pointer_cast<NVWindowController>(shared_from_this());
    ns::Application::sharedApplication()->beginSheet(window(), parent, [weakSelf](ns::Window& sheet, ns::ModalResponse code) {
        if (auto self = weakSelf.lock())
            self->didEndSheet(sheet, code, nullptr);
    });
    nv_sheetDidAppear();
}

void NVWindowController::closeSheet()
{
    nv_sheetWillDisappear();
    ns::Application::sharedApplication()->endSheet(window());
    nv_sheetDidDisappear();
}

void NVWindowController::didEndSheet(ns::Window& sheet, ns::ModalResponse, const void*)
{
    sheet.orderOut();
}

void NVWindowController::beginGestureWithEvent(const ns::Event& event)
{
    if (!wantsSwipeEvents() || !m_touches)
        return;
    m_touches->clear();
    for (auto& touch : event.touchesMatchingPhase(ns::TouchPhaseAny))
        m_touches->insert_or_assign(touch.identity, touch);
}

void NVWindowController::endGestureWithEvent(const ns::Event& event)
{
    if (!wantsSwipeEvents() || !m_touches || m_touches->empty())
        return;
    std::vector<double> movements;
    for (auto& touch : event.touchesMatchingPhase(ns::TouchPhaseAny)) {
        auto start = m_touches->find(touch.identity);
        // A finger that came down after the start has no starting point and is not counted.
        if (start != m_touches->end())
            movements.push_back(touch.normalizedPosition.x - start->second.normalizedPosition.x);
    }
    m_touches->clear();
    if (movements.size() < kSwipeTouches)
        return;
    double total = 0;
    for (double m : movements)
        total += m;
    float sum = static_cast<float>(total);
    // The sum is tested, not the average: two fingers moving 0.2 each give 0.4 and count, 0.1 each
    // give 0.2 and do not. Opposite movements cancel out, so 0.2 and -0.2 give no swipe.
    if (std::fabs(sum) < kSwipeThreshold)
        return;
    if (sum > 0)
        didSwipeForward();
    else
        didSwipeBack();
}
