#pragma once

#include <platform/foundation/Geometry.h>
#include <platform/ui/Control.h>
#include <platform/ui/ImageView.h>
#include <platform/ui/Layer.h>

#include <functional>
#include <memory>
#include <string>

// The kit's animated on/off switch: a rounded track whose background slides inside it, under a
// knob that slides from one end to the other. Set up from three images when its interface file
// has loaded (awakeFromNib), which leaves it on.
//
// A user's change (a click, the accessibility press) stores the new state at once and, when the
// slide ends 0.1 s later, saves it (with persistence on), calls the callback and sends the action
// to the target. setOn changes the state silently: none of the three.
class DDSwitchView : public ns::Control {
    NS_MAKEABLE_OBJECT(DDSwitchView, ns::Control)
public:
    using StateDidChangeBlock = std::function<void(DDSwitchView&, bool on)>;

    static constexpr const char* ContainerImageName = "switchview-container";
    static constexpr const char* BackgroundImageName = "switchview-background";
    static constexpr const char* HandleImageName = "switchview-handle";
    // Filled with "On" or "Off": the state before the press.
    static constexpr const char* AccessibilityTitleFormat = "Switch View: %@";
    static constexpr const char* DefaultsKeyFormat = "Switch_%@";
    static constexpr double ContainerCornerRadius = 10.0;

    DDSwitchView() = default;
    explicit DDSwitchView(ns::Rect frame) : Control(frame) { }

    const ns::ClassInfo& cellClass() const override;

    bool isOn() const { return m_on; }
    void setOn(bool on) { setOn(on, true); }
    void setOn(bool on, bool silent) { setOn(on, silent, true); }
    // The one change of the state; see the class comment.
    void setOn(bool on, bool silent, bool animated);

    bool persistValue() const { return m_persistValue; }
    // Turning it on loads the saved state (silently, at once); turning it off keeps what is saved.
    void setPersistValue(bool flag);
    const StateDidChangeBlock& stateDidChangeBlock() const { return m_stateDidChangeBlock; }
    void setStateDidChangeBlock(StateDidChangeBlock block) { m_stateDidChangeBlock = std::move(block); }

    std::shared_ptr<ns::ImageView> backgroundImageView() const { return m_backgroundImageView; }
    std::shared_ptr<ns::ImageView> handleImageView() const { return m_handleImageView; }
    std::shared_ptr<ns::View> containerView() const { return m_containerView; }
    std::shared_ptr<ns::Layer> containerLayer() const { return m_containerLayer; }
    ns::Rect backgroundOnFrame() const { return m_backgroundOnFrame; }
    ns::Rect backgroundOffFrame() const { return m_backgroundOffFrame; }
    ns::Rect handleOnFrame() const { return m_handleOnFrame; }
    ns::Rect handleOffFrame() const { return m_handleOffFrame; }

    void awakeFromNib() override;
    bool canBecomeKeyView() const { return true; }
    // Also half transparent while disabled.
    void setEnabled(bool flag) override;
    // Gives the container its layer back when it has lost it.
    void reapplyLayer();

    // The pointing hand over the whole switch, also while disabled.
    void resetCursorRects() override;
    // Clicks on the images reach the switch.
    std::shared_ptr<ns::View> hitTest(ns::Point pointInSuperview) override;
    // The knob cannot be dragged: a press does nothing, and the release flips the switch wherever
    // the pointer is by then.
    void mouseDown(const ns::Event&) override { }
    void mouseUp(const ns::Event&) override;

    // The ring follows the switch's rounded ends.
    ns::BezierPath focusRingPath() const override;

    bool accessibilityIsIgnored() const override { return false; }
    // A switch (role), on or off ("1" or "0", the value).
    std::optional<std::string> accessibilityOwnAttributeValue(const std::string& attribute) const override;
    std::vector<std::string> accessibilityActionNames() const override;
    // The press flips the switch also while it is disabled.
    bool accessibilityPerformAction(const std::string& action) override;

    // "Switch_" and the identifier. A switch without an identifier neither saves nor loads.
    std::string defaultsKey() const;
    void loadFromDefaults();
    void saveStateToDefaults();

private:
    void stateDidChange(bool on);

    bool m_on = false;
    bool m_persistValue = false;
    StateDidChangeBlock m_stateDidChangeBlock;
    std::shared_ptr<ns::ImageView> m_backgroundImageView;
    std::shared_ptr<ns::ImageView> m_handleImageView;
    std::shared_ptr<ns::View> m_containerView;
    std::shared_ptr<ns::Layer> m_containerLayer;
    ns::Rect m_backgroundOnFrame;
    ns::Rect m_backgroundOffFrame;
    ns::Rect m_handleOnFrame;
    ns::Rect m_handleOffFrame;
};
