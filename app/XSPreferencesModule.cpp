/*
 * Ties the controls of the Preferences page to the stored settings and to the running
 * NVDuskWarden. updateUI copies settings into controls; the action handlers go the other way,
 * storing a control's value and, for tint, alpha, schedule and the on/off switch, handing the same
 * value to the engine. From loading on, the page also observes two settings and the screen layout,
 * so that changes made elsewhere show up here. Controls missing from the interface file are
 * skipped by the refresh, whereas the handlers mostly count on theirs being connected.
 */
#include <app/XSColorRadioButton.h>
#include <app/XSColorRadioButtonCell.h>
#include <app/XSPreferencesModule.h>

#include <core/ColorUtilities.h>
#include <core/NVDuskWarden.h>
#include <core/ScreenHelpers.h>
#include <core/XSUserDefaults.h>
#include <kit/DDSwitchView.h>

#include <platform/ui/AnimationContext.h>
#include <platform/foundation/Log.h>
#include <platform/foundation/Notifications.h>
#include <platform/foundation/RunLoop.h>
#include <platform/foundation/Screen.h>
#include <platform/foundation/UserDefaults.h>
#include <platform/graphics/Image.h>
#include <platform/ui/Box.h>
#include <platform/ui/ColorWell.h>
#include <platform/ui/DatePicker.h>
#include <platform/ui/Menu.h>
#include <platform/ui/MenuItem.h>
#include <platform/ui/PopUpButton.h>
#include <platform/ui/Slider.h>
#include <platform/ui/TextField.h>

#include <algorithm>
#include <cmath>

namespace {

// The page's own observation context: a value whose address only this page knows.
const void* const PreferencesContext = &PreferencesContext;

constexpr const char* kAllScreens = "All Screens";
constexpr const char* kScreenFormat = "Screen %ld";
// Comes right after the swatches' tags 0 to 6, so updateUI finds no swatch to select for it.
constexpr std::int64_t kCustomColorOption = 7;
// How long guardSender keeps a control disabled.
constexpr std::int64_t kReenableDelay = 800'000'000;

std::shared_ptr<XSUserDefaults> settings()
{
    return XSUserDefaults::standardUserDefaults();
}

std::shared_ptr<NVDuskWarden> engine()
{
    return NVDuskWarden::sharedInstance();
}

// "alphaValue" as stored, brought into 0...1: an edited settings file may hold any number.
double clampedAlphaValue()
{
    // Read from the raw store so that the number can be checked: 1.7 gives 1.0 and -0.2 gives 0.0,
    // while an infinity, NaN or a value that is no number falls back to the settings' own answer.
    auto stored = settings()->store().objectForKey("alphaValue");
    if (stored.isNumber() && std::isfinite(stored.doubleValue()))
        return std::clamp(stored.doubleValue(), 0.0, 1.0);
    return settings()->alphaValue();
}

}

XSPreferencesModule::XSPreferencesModule()
{
    for (auto* info : { &ns::TextField::staticClassInfo(), &ns::Box::staticClassInfo(), &ns::Slider::staticClassInfo(),
             &ns::ColorWell::staticClassInfo(), &ns::DatePicker::staticClassInfo(), &ns::PopUpButton::staticClassInfo(),
             &ns::Menu::staticClassInfo(), &DDSwitchView::staticClassInfo(), &XSColorRadioButton::staticClassInfo(),
             &XSColorRadioButtonCell::staticClassInfo() })
        static_cast<void>(info);
    auto on = [this](const char* action, void (XSPreferencesModule::*handler)(const std::shared_ptr<ns::Object>&)) {
        registerAction(action, [this, handler](const std::shared_ptr<ns::Object>& sender) { (this->*handler)(sender); });
    };
    // These names have to match the action names in the interface file exactly.
    on("tintColorDidChange:", &XSPreferencesModule::tintColorDidChange);
    on("alphaDidChange:", &XSPreferencesModule::alphaDidChange);
    on("disabledDidChange:", &XSPreferencesModule::disabledDidChange);
    on("startAtLoginDidChange:", &XSPreferencesModule::startAtLoginDidChange);
    on("showDockIconDidChange:", &XSPreferencesModule::showDockIconDidChange);
    on("scheduleDidChange:", &XSPreferencesModule::scheduleDidChange);
    on("startPickerDidChange:", &XSPreferencesModule::startPickerDidChange);
    on("endPickerDidChange:", &XSPreferencesModule::endPickerDidChange);
    on("colorDidChange:", &XSPreferencesModule::colorDidChange);
    on("hideWindowDidChange:", &XSPreferencesModule::hideWindowDidChange);
    on("screenOptionDidChange:", &XSPreferencesModule::screenOptionDidChange);
}

XSPreferencesModule::~XSPreferencesModule()
{
    // NOTE: the page may go last, as the process ends, after the settings registry and the
    // notification centre: the observation is removed from the object it was added to, and the
    // screen notice, which holds the page weakly, is left to the centre.
    if (m_observed) {
        // Key and context have to match those of nv_viewDidLoad; a page that never loaded observes
        // nothing.
        m_observed->removeObserver(*this, "showIconInDock", PreferencesContext);
        m_observed->removeObserver(*this, "isEnabled", PreferencesContext);
    }
}

void XSPreferencesModule::nv_viewDidLoad()
{
    NVModuleViewController::nv_viewDidLoad();
    auto defaults = settings();
    // Done here and not in the constructor, where shared_from_this cannot work yet.
    defaults->addObserver(shared_from_this(), "showIconInDock", ns::KeyValueObservingOptionNew, PreferencesContext);
    defaults->addObserver(shared_from_this(), "isEnabled", ns::KeyValueObservingOptionNew, PreferencesContext);
    m_observed = defaults;
    std::weak_ptr<XSPreferencesModule> weak = std::static_pointer_cast<XSPreferencesModule>(shared_from_this());
    ns::NotificationCenter::defaultCenter().addObserver(ns::ApplicationDidChangeScreenParametersNotification, nullptr,
        [weak](const ns::Notification&) {
            // The notice may come after the page is gone; it is then ignored.
            if (auto self = weak.lock())
                self->screensDidChange();
        });
    updateUIWithoutAnimation();
    // Set last: from here on nv_viewWillAppear does the refresh on each appearance.
    m_isLoaded = true;
}

void XSPreferencesModule::nv_viewWillAppear()
{
    // NOTE: the first appearance comes before the load, which refreshes by itself.
    if (m_isLoaded)
        updateUIWithoutAnimation();
}

void XSPreferencesModule::updateUIWithoutAnimation()
{
    ns::AnimationContext::beginGrouping();
    // A zero duration makes the switches jump to their state instead of sliding; the grouping
    // keeps it from reaching other animations.
    ns::AnimationContext::currentContext()->setDuration(0);
    updateUI();
    ns::AnimationContext::endGrouping();
}

void XSPreferencesModule::screensDidChange()
{
    if (!m_screenButton)
        return;
    // With one screen there is nothing to choose: the menu shows its first item and takes no
    // input. The stored screen is not touched, so the choice returns when that screen does.
    if (ns::Screen::screens().size() == 1) {
        m_screenButton->selectItemAtIndex(0);
        m_screenButton->setEnabled(false);
        return;
    }
    m_screenButton->setEnabled(true);
    updateScreenSectionUI();
}

void XSPreferencesModule::updateUI()
{
    auto defaults = settings();
    auto setOn = [](const std::shared_ptr<DDSwitchView>& control, bool on) {
        if (control)
            control->setOn(on);
    };
    // Despite the name, this switch being on means the program is enabled.
    setOn(m_disabledSwitch, defaults->isEnabled());
    setOn(m_startAtLoginSwitch, defaults->startAtLogin());
    setOn(m_showDockIconSwitch, defaults->showIconInDock());
    if (m_tintColorWell)
        m_tintColorWell->setColor(defaults->tintColor());
    if (m_alphaSlider)
        m_alphaSlider->setDoubleValue(clampedAlphaValue());
    setOn(m_scheduleSwitch, defaults->scheduleEnabled());
    // With no time stored the picker keeps the date it already shows.
    if (m_startPicker)
        m_startPicker->setDateValue(defaults->startTime().value_or(m_startPicker->dateValue()));
    if (m_endPicker)
        m_endPicker->setDateValue(defaults->endTime().value_or(m_endPicker->dateValue()));
    setOn(m_hideWindowSwitch, defaults->hideWindowOnStartup());
    for (auto& control : { m_disabledSwitch, m_startAtLoginSwitch, m_showDockIconSwitch, m_scheduleSwitch, m_hideWindowSwitch }) {
        if (control)
            control->reapplyLayer();
    }
    auto& colors = nv_defaultColors();
    for (std::size_t i = 0; i < m_colorOptions.size(); ++i) {
        if (auto& button = m_colorOptions[i]) {
            // The tag is what colorDidChange stores as the colour option; nv_defaultColors needs
            // an entry for each swatch.
            button->setTag(static_cast<long>(i));
            button->setColor(colors[i]);
            button->setState(0);
        }
    }
    // Values outside 0...6 (7 is the custom colour; others only an edited file holds) select none.
    auto option = defaults->colorOption();
    if (option >= 0 && option < static_cast<std::int64_t>(m_colorOptions.size()) && m_colorOptions[option])
        m_colorOptions[option]->setState(1);
    updateScreenSectionUI();
}

void XSPreferencesModule::updateScreenSectionUI()
{
    auto screens = ns::Screen::screens();
    if (screens.size() == 1) {
        hideScreensSection();
        return;
    }
    showScreenSection();
    if (!m_screenMenu || !m_screenButton)
        return;
    m_screenMenu->removeAllItems();
    m_screenMenu->addItem(kAllScreens, "", "");
    m_screenMenu->addItem(ns::MenuItem::separatorItem());
    long position = 0;
    for (auto& screen : screens) {
        ++position;
        auto name = nv_screenName(*screen);
        // Unnamed screens are numbered from 1 by place in the list: the second becomes "Screen 2".
        auto title = name && !name->empty() ? *name : ns::format(kScreenFormat, { position });
        // The tag carries the screen's nv_uid, so a stored choice does not depend on the order of
        // the screens.
        m_screenMenu->addItem(title, "", "")->setTag(static_cast<long>(nv_uid(*screen)));
    }
    auto uid = settings()->screenUID();
    long index = 0;
    // -1 stands for all screens. A stored screen that is not connected is not found and also shows
    // item 0, but its setting stays.
    if (uid != -1) {
        if (auto found = m_screenMenu->indexOfItemWithTag(static_cast<long>(uid)))
            index = static_cast<long>(*found);
    }
    m_screenButton->selectItemAtIndex(index);
}

void XSPreferencesModule::showScreenSection()
{
    auto page = view();
    // Having a superview means the section is already shown; without this test every refresh would
    // make the page taller.
    if (!m_screenContainer || m_screenContainer->superview() || !page)
        return;
    page->addSubview(m_screenContainer);
    auto box = m_screenContainer->frame();
    auto frame = page->frame();
    // A container at y 20 and 60 high adds 80, taking a page of 400 to 480; hideScreensSection
    // takes the same 80 off again, provided the container's frame has not changed meanwhile.
    frame.size.height += box.origin.y + box.size.height;
    page->setFrame(frame);
}

void XSPreferencesModule::hideScreensSection()
{
    auto page = view();
    // Already hidden: taking the height off again would shrink the page at each refresh.
    if (!m_screenContainer || !m_screenContainer->superview() || !page)
        return;
    auto box = m_screenContainer->frame();
    m_screenContainer->removeFromSuperview();
    auto frame = page->frame();
    frame.size.height -= box.origin.y + box.size.height;
    page->setFrame(frame);
}

// Changes only the buttons; storing the new option is left to the caller.
void XSPreferencesModule::deselectButtons()
{
    for (std::size_t i = 0; i < m_colorOptions.size(); ++i) {
        if (auto& button = m_colorOptions[i]) {
            button->setState(0);
            button->setTag(static_cast<long>(i));
        }
    }
}

// Disables a control for a moment after use, so it cannot be switched back and forth faster than
// the delay. A sender that is no control is ignored.
void XSPreferencesModule::guardSender(const std::shared_ptr<ns::Object>& sender)
{
    auto control = std::dynamic_pointer_cast<ns::Control>(sender);
    if (!control)
        return;
    control->setEnabled(false);
    // The captured pointer keeps the control alive until it is enabled again, even if the page
    // goes first.
    ns::mainQueue().after(kReenableDelay, [control] { control->setEnabled(true); });
}

void XSPreferencesModule::tintColorDidChange(const std::shared_ptr<ns::Object>&)
{
    auto color = m_tintColorWell->color();
    // A free colour belongs to no swatch, so all are cleared and the option becomes 7 below.
    deselectButtons();
    settings()->setTintColor(color);
    engine()->setTintColor(color);
    settings()->setColorOption(kCustomColorOption);
}

void XSPreferencesModule::alphaDidChange(const std::shared_ptr<ns::Object>&)
{
    double value = std::clamp(m_alphaSlider->doubleValue(), 0.0, 1.0);
    settings()->setAlphaValue(value);
    engine()->setAlphaValue(value);
}

void XSPreferencesModule::disabledDidChange(const std::shared_ptr<ns::Object>& sender)
{
    // Read once before storing: isEnabled is observed, so the write can lead through
    // observeValueForKeyPath back to updateUI, and the engine must still get the user's choice.
    bool on = m_disabledSwitch->isOn();
    settings()->setIsEnabled(on);
    engine()->setEnabled(on);
    guardSender(sender);
}

void XSPreferencesModule::startAtLoginDidChange(const std::shared_ptr<ns::Object>&)
{
    settings()->setStartAtLogin(m_startAtLoginSwitch->isOn());
}

void XSPreferencesModule::showDockIconDidChange(const std::shared_ptr<ns::Object>& sender)
{
    settings()->setShowIconInDock(m_showDockIconSwitch->isOn());
    guardSender(sender);
}

void XSPreferencesModule::observeValueForKeyPath(const std::string& key, ns::Object& object, const ns::KeyValueChange& change, const void* context)
{
    // Contexts other than the page's own belong to the base class.
    if (context != PreferencesContext) {
        NVModuleViewController::observeValueForKeyPath(key, object, change, context);
        return;
    }
    // Either key refreshes the whole page. The zero duration of updateUIWithoutAnimation is not
    // used, so switches may animate.
    updateUI();
}

void XSPreferencesModule::scheduleDidChange(const std::shared_ptr<ns::Object>&)
{
    bool on = m_scheduleSwitch->isOn();
    settings()->setScheduleEnabled(on);
    engine()->setScheduleEnabled(on);
}

void XSPreferencesModule::startPickerDidChange(const std::shared_ptr<ns::Object>&)
{
    auto date = m_startPicker->dateValue();
    settings()->setStartTime(date);
    engine()->setStartTime(date);
}

void XSPreferencesModule::endPickerDidChange(const std::shared_ptr<ns::Object>&)
{
    auto date = m_endPicker->dateValue();
    settings()->setEndTime(date);
    engine()->setEndTime(date);
}

void XSPreferencesModule::colorDidChange(const std::shared_ptr<ns::Object>& sender)
{
    auto button = std::dynamic_pointer_cast<XSColorRadioButton>(sender);
    if (!button)
        return;
    auto color = button->color();
    auto tag = button->tag();
    deselectButtons();
    button->setState(1);
    settings()->setColorOption(tag);
    settings()->setTintColor(color);
    // The well follows the swatch, so that it shows the tint in use.
    if (m_tintColorWell)
        m_tintColorWell->setColor(color);
    engine()->setTintColor(color);
}

void XSPreferencesModule::hideWindowDidChange(const std::shared_ptr<ns::Object>&)
{
    settings()->setHideWindowOnStartup(m_hideWindowSwitch->isOn());
}

void XSPreferencesModule::screenOptionDidChange(const std::shared_ptr<ns::Object>&)
{
    long index = m_screenButton->indexOfSelectedItem();
    // Item 0 is "All Screens" and a negative index means no selection; both are stored as -1.
    // Screens start at index 2, after the separator.
    if (index <= 0) {
        settings()->setScreenUID(-1);
        return;
    }
    auto item = m_screenMenu->itemAtIndex(static_cast<std::size_t>(index));
    settings()->setScreenUID(item ? item->tag() : -1);
}

bool XSPreferencesModule::setInterfaceReference(const std::string& name, const std::shared_ptr<ns::Object>& object)
{
    auto take = [&object](auto& outlet) { return ns::connectOutlet(outlet, object); };
    if (name == "disabledSwitch")
        return take(m_disabledSwitch);
    if (name == "startAtLoginSwitch")
        return take(m_startAtLoginSwitch);
    if (name == "showDockIconSwitch")
        return take(m_showDockIconSwitch);
    if (name == "tintColorWell")
        return take(m_tintColorWell);
    if (name == "alphaSlider")
        return take(m_alphaSlider);
    if (name == "scheduleSwitch")
        return take(m_scheduleSwitch);
    if (name == "startPicker")
        return take(m_startPicker);
    if (name == "endPicker")
        return take(m_endPicker);
    if (name == "hideWindowSwitch")
        return take(m_hideWindowSwitch);
    if (name == "screenContainer")
        return take(m_screenContainer);
    if (name == "screenMenu")
        return take(m_screenMenu);
    if (name == "screenButton")
        return take(m_screenButton);
    constexpr std::string_view prefix = "colorOption";
    // The length test lets exactly one digit follow: "colorOption1" goes to slot 0 and
    // "colorOption7" to slot 6, while "colorOption10" passes on to the base class.
    if (name.size() == prefix.size() + 1 && name.starts_with(prefix) && name.back() >= '1' && name.back() <= '7')
        return take(m_colorOptions[static_cast<std::size_t>(name.back() - '1')]);
    return NVModuleViewController::setInterfaceReference(name, object);
}
