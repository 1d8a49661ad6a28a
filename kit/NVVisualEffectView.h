#pragma once

#include "NVView.h"

#include <platform/ui/VisualEffectView.h>

// An NVView that, once its interface file has loaded, lays the platform's visual-effect view (light
// material) behind all its subviews and stops drawing its own background colour; before 10.10 it
// stays a plain NVView.
class NVVisualEffectView : public NVView {
    NS_MAKEABLE_OBJECT(NVVisualEffectView, NVView)
public:
    NVVisualEffectView() = default;
    explicit NVVisualEffectView(ns::Rect frame) : NVView(frame) { }

    void awakeFromNib() override;
    // Each call inserts a further effect view.
    void addVisualEffectViewIfNeeded();
    // A new effect view, set up but not inserted. Overrides call the base first.
    virtual std::shared_ptr<ns::VisualEffectView> visualEffectView();

    // Counts only when addVisualEffectViewIfNeeded runs: set it in the interface file.
    bool withinWindow() const { return m_withinWindow; }
    void setWithinWindow(bool flag) { m_withinWindow = flag; }

    bool setInterfaceProperty(const std::string& name, const std::string& text) override;

private:
    bool m_withinWindow = false;
};
