#pragma once

#include <kit/NVModuleViewController.h>

#include <platform/foundation/NotificationCenter.h>

#include <array>
#include <memory>
#include <optional>

class XSUserDefaults;

namespace ns {
class Box;
class ColorWell;
class DatePicker;
class Menu;
class PopUpButton;
class Slider;
}
class DDSwitchView;
class XSColorRadioButton;

// The Preferences page: every setting in a control. A change is written to the settings first and
// then, where the engine must act at once, handed to the engine. It follows "isEnabled" and
// "showIconInDock" and the attached screens; the screen section shows only with other than one screen.
class XSPreferencesModule : public NVModuleViewController {
    NS_MAKEABLE_OBJECT(XSPreferencesModule, NVModuleViewController)
public:
    XSPreferencesModule();
    ~XSPreferencesModule() override;

    std::string moduleTitle() const override { return "Preferences"; }
    bool moduleIsResizable() const override { return false; }

    void nv_viewDidLoad() override;
    void nv_viewWillAppear() override;
    void screensDidChange();
    void updateUI();
    void updateScreenSectionUI();
    void showScreenSection();
    void hideScreensSection();
    void deselectButtons();

    void tintColorDidChange(const std::shared_ptr<ns::Object>& sender);
    void alphaDidChange(const std::shared_ptr<ns::Object>& sender);
    void disabledDidChange(const std::shared_ptr<ns::Object>& sender);
    void startAtLoginDidChange(const std::shared_ptr<ns::Object>& sender);
    void showDockIconDidChange(const std::shared_ptr<ns::Object>& sender);
    void observeValueForKeyPath(const std::string& key, ns::Object& object, const ns::KeyValueChange& change, const void* context) override;
    void scheduleDidChange(const std::shared_ptr<ns::Object>& sender);
    void startPickerDidChange(const std::shared_ptr<ns::Object>& sender);
    void endPickerDidChange(const std::shared_ptr<ns::Object>& sender);
    void colorDidChange(const std::shared_ptr<ns::Object>& sender);
    void hideWindowDidChange(const std::shared_ptr<ns::Object>& sender);
    void screenOptionDidChange(const std::shared_ptr<ns::Object>& sender);

    bool nv_isLoaded() const { return m_isLoaded; }

    const std::shared_ptr<DDSwitchView>& disabledSwitch() const { return m_disabledSwitch; }
    const std::shared_ptr<DDSwitchView>& startAtLoginSwitch() const { return m_startAtLoginSwitch; }
    const std::shared_ptr<DDSwitchView>& showDockIconSwitch() const { return m_showDockIconSwitch; }
    const std::shared_ptr<ns::ColorWell>& tintColorWell() const { return m_tintColorWell; }
    const std::shared_ptr<ns::Slider>& alphaSlider() const { return m_alphaSlider; }
    const std::shared_ptr<DDSwitchView>& scheduleSwitch() const { return m_scheduleSwitch; }
    const std::shared_ptr<ns::DatePicker>& startPicker() const { return m_startPicker; }
    const std::shared_ptr<ns::DatePicker>& endPicker() const { return m_endPicker; }
    // colorOption1 at index 0 to colorOption7 at index 6.
    const std::array<std::shared_ptr<XSColorRadioButton>, 7>& colorOptions() const { return m_colorOptions; }
    const std::shared_ptr<DDSwitchView>& hideWindowSwitch() const { return m_hideWindowSwitch; }
    const std::shared_ptr<ns::Box>& screenContainer() const { return m_screenContainer; }
    const std::shared_ptr<ns::Menu>& screenMenu() const { return m_screenMenu; }
    const std::shared_ptr<ns::PopUpButton>& screenButton() const { return m_screenButton; }

    bool setInterfaceReference(const std::string& name, const std::shared_ptr<ns::Object>& object) override;

private:
    // Refreshes inside a zero-duration group, so the switches take their states without sliding.
    void updateUIWithoutAnimation();
    // Disables the sender and enables it again 0.8 s later; the queued work keeps it alive.
    static void guardSender(const std::shared_ptr<ns::Object>& sender);

    bool m_isLoaded = false;
    // The settings object this page observes, held so that the observation can be removed from it
    // even when the page goes last, at the end of the process.
    std::shared_ptr<XSUserDefaults> m_observed;

    std::shared_ptr<DDSwitchView> m_disabledSwitch;
    std::shared_ptr<DDSwitchView> m_startAtLoginSwitch;
    std::shared_ptr<DDSwitchView> m_showDockIconSwitch;
    std::shared_ptr<ns::ColorWell> m_tintColorWell;
    std::shared_ptr<ns::Slider> m_alphaSlider;
    std::shared_ptr<DDSwitchView> m_scheduleSwitch;
    std::shared_ptr<ns::DatePicker> m_startPicker;
    std::shared_ptr<ns::DatePicker> m_endPicker;
    std::array<std::shared_ptr<XSColorRadioButton>, 7> m_colorOptions;
    std::shared_ptr<DDSwitchView> m_hideWindowSwitch;
    std::shared_ptr<ns::Box> m_screenContainer;
    std::shared_ptr<ns::Menu> m_screenMenu;
    std::shared_ptr<ns::PopUpButton> m_screenButton;
};
