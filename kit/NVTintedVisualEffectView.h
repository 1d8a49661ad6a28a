#pragma once

#include "NVVisualEffectView.h"

// An NVVisualEffectView on the dark material behind the window, always active, tinted with its
// background colour at 30 % opacity; it can draw an alternate background colour in its place.
class NVTintedVisualEffectView : public NVVisualEffectView {
    NS_MAKEABLE_OBJECT(NVTintedVisualEffectView, NVVisualEffectView)
public:
    NVTintedVisualEffectView() = default;
    explicit NVTintedVisualEffectView(ns::Rect frame) : NVVisualEffectView(frame) { }

    std::shared_ptr<ns::VisualEffectView> visualEffectView() override;
    void drawRect(ns::Rect dirtyRect) override;

    ns::ColorRef alternateBackgroundColor() const { return m_alternateBackgroundColor; }
    // Requests no redraw.
    void setAlternateBackgroundColor(ns::ColorRef color) { m_alternateBackgroundColor = std::move(color); }

    bool setInterfaceProperty(const std::string& name, const std::string& text) override;

private:
    ns::ColorRef m_alternateBackgroundColor;
};
