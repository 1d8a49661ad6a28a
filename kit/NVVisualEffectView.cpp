/*
 * Slides an effect view beneath the existing subviews after loading, on systems that have the
 * class. The view comes from the virtual visualEffectView(), so subclasses alter its look there,
 * while its placement and the within-window choice are settled here.
 */
#include "NVVisualEffectView.h"

#include "InterfaceProperty.h"

#include <platform/foundation/System.h>
#include <platform/ui/InterfaceValues.h>

void NVVisualEffectView::awakeFromNib()
{
    NVView::awakeFromNib();
    addVisualEffectViewIfNeeded();
}

void NVVisualEffectView::addVisualEffectViewIfNeeded()
{
    if (!ns::System::classExists("NSVisualEffectView"))
        return;
    auto effect = visualEffectView();
    // NOTE: after visualEffectView(), so that within the window wins over what a subclass chose.
    if (m_withinWindow) {
        setWantsLayer(true);
        effect->setBlendingMode(ns::VisualEffectBlendingMode::WithinWindow);
    }
    // With no subviews there is nothing to go below, and null is passed as the reference view.
    auto bottom = subviews().empty() ? nullptr : subviews().front();
    addSubview(effect, ns::WindowOrderingMode::Below, bottom);
    // Cleared only after visualEffectView() has run, because an override may read the colour, as
    // NVTintedVisualEffectView does for its tint.
    setBackgroundColor(nullptr);
}

std::shared_ptr<ns::VisualEffectView> NVVisualEffectView::visualEffectView()
{
    auto effect = std::make_shared<ns::VisualEffectView>(bounds());
    effect->setAutoresizingMask(ns::ViewWidthSizable | ns::ViewHeightSizable);
    effect->setMaterial(ns::VisualEffectMaterial::Light);
    return effect;
}

bool NVVisualEffectView::setInterfaceProperty(const std::string& name, const std::string& text)
{
    if (name == "withinWindow")
        return applyInterfaceValue(ns::interfaceBool(text), [&](bool flag) { setWithinWindow(flag); });
    return NVView::setInterfaceProperty(name, text);
}
