#pragma once

#include <kit/NVButtonCell.h>
#include <platform/ui/Button.h>
#include <platform/ui/TrackingArea.h>

// A push button that shows the pointing hand while the pointer is over it and keeps its cell's
// hovered flag, also in a window that is not key.
class NVButton : public ns::Button {
    NS_MAKEABLE_OBJECT(NVButton, ns::Button)
public:
    NVButton() = default;
    explicit NVButton(ns::Rect frame) : Button(frame) { }
    ~NVButton() override;

    // Entered and exited, always active, assume inside, in the visible rectangle.
    static constexpr unsigned TrackingOptions = ns::TrackingMouseEnteredAndExited | ns::TrackingActiveAlways | ns::TrackingAssumeInside | ns::TrackingInVisibleRect;

    const ns::ClassInfo& cellClass() const override { return NVButtonCell::staticClassInfo(); }

    void awakeFromNib() override;
    void mouseEntered(const ns::Event&) override;
    void mouseExited(const ns::Event&) override;
    // Once: a button that has a tracking area keeps it.
    void makeTrackingArea();

    std::shared_ptr<ns::TrackingArea> trackingArea() const { return m_trackingArea; }
    void setTrackingArea(std::shared_ptr<ns::TrackingArea> area) { m_trackingArea = std::move(area); }

private:
    void setHovered(bool);

    std::shared_ptr<ns::TrackingArea> m_trackingArea;
};
