#pragma once

#include <kit/NVYosemiteButtonCell.h>
#include <platform/ui/Button.h>
#include <platform/ui/TrackingArea.h>

// The kit's rounded push button: the pointing hand while the pointer is over it (enabled or not),
// half transparent while disabled, and press handling of its own that keeps the pressed state in
// its cell's mouseDown flag and acts on release inside. Its cell class comes from its interface
// file; with a cell that has no mouseDown flag it presses as the platform button does.
class NVYosemiteButton : public ns::Button {
    NS_MAKEABLE_OBJECT(NVYosemiteButton, ns::Button)
public:
    NVYosemiteButton() = default;
    explicit NVYosemiteButton(ns::Rect frame) : Button(frame) { }

    // Entered and exited, always active, assume inside, in the visible rectangle.
    static constexpr unsigned TrackingOptions = ns::TrackingMouseEnteredAndExited | ns::TrackingActiveAlways | ns::TrackingAssumeInside | ns::TrackingInVisibleRect;

    // The tracking area, then updateEnabled.
    void awakeFromNib() override;
    void setEnabled(bool flag) override;
    // Alpha 1.0 enabled, 0.5 disabled.
    void updateEnabled();

    void mouseDown(const ns::Event&) override;
    void mouseUp(const ns::Event&) override;
    void mouseEntered(const ns::Event&) override;
    void mouseExited(const ns::Event&) override;

    std::shared_ptr<ns::TrackingArea> trackingArea() const { return m_trackingArea; }
    void setTrackingArea(std::shared_ptr<ns::TrackingArea> area) { m_trackingArea = std::move(area); }

private:
    // The cell when it has the mouseDown flag.
    std::shared_ptr<NVYosemiteButtonCell> pressCell() const { return std::dynamic_pointer_cast<NVYosemiteButtonCell>(cell()); }

    std::shared_ptr<ns::TrackingArea> m_trackingArea;
};
