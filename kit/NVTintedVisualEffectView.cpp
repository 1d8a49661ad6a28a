/*
 * Builds the effect view that the base class inserts once the interface file has loaded, and lays
 * a translucent sheet of the background colour inside it. The colour is read at that moment and
 * the base clears it after the insertion, so a background colour set later does not reach the
 * tint. Drawing is left to the base, with the alternate colour swapped in beforehand when there is
 * one.
 */
#include "NVTintedVisualEffectView.h"

#include "InterfaceProperty.h"
#include "NVGradientView.h"

#include <platform/ui/InterfaceValues.h>

namespace {

// The tint's opacity, a single-precision value.
constexpr double kTintAlpha = double(0.3f);

}

std::shared_ptr<ns::VisualEffectView> NVTintedVisualEffectView::visualEffectView()
{
    auto effect = NVVisualEffectView::visualEffectView();
    effect->setBlendingMode(ns::VisualEffectBlendingMode::BehindWindow);
    effect->setState(ns::VisualEffectState::Active);
    effect->setMaterial(ns::VisualEffectMaterial::Dark);
    auto background = backgroundColor();
    auto tint = background ? background->colorWithAlphaComponent(kTintAlpha) : nullptr;
    // The same colour at both ends turns the gradient into a flat tint; without a background
    // colour both ends are null.
    auto tintView = NVGradientView::withFrame(bounds(), tint, tint);
    tintView->setAutoresizingMask(ns::ViewWidthSizable | ns::ViewHeightSizable);
    effect->addSubview(tintView, ns::WindowOrderingMode::Below, nullptr);
    return effect;
}

void NVTintedVisualEffectView::drawRect(ns::Rect dirtyRect)
{
    // NOTE: the substitution writes the stored colour directly: it lasts for this drawing only and
    // requests no redraw.
    auto stored = m_backgroundColor;
    if (m_alternateBackgroundColor)
        m_backgroundColor = m_alternateBackgroundColor;
    NVVisualEffectView::drawRect(dirtyRect);
    m_backgroundColor = stored;
}

bool NVTintedVisualEffectView::setInterfaceProperty(const std::string& name, const std::string& text)
{
    if (name == "alternateBackgroundColor")
        return applyInterfaceValue(ns::interfaceColor(text), [&](ns::ColorRef c) { setAlternateBackgroundColor(std::move(c)); });
    return NVVisualEffectView::setInterfaceProperty(name, text);
}
