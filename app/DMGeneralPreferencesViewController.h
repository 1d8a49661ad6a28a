#pragma once

#include <kit/NVViewController.h>

#include <platform/foundation/Value.h>

#include <vector>

// The template of a general preferences page: it refreshes its controls, without animation, once
// its interface file has loaded and before each later appearance. Nothing in the program makes one;
// a page built on it fills updateUI.
class DMGeneralPreferencesViewController : public NVViewController {
    NS_MAKEABLE_OBJECT(DMGeneralPreferencesViewController, NVViewController)
public:
    DMGeneralPreferencesViewController() = default;

    void awakeFromNib() override;
    void nv_viewWillAppear() override;
    virtual void updateUI() { }

    const std::vector<ns::Value>& refreshIntervals() const { return m_refreshIntervals; }
    void setRefreshIntervals(std::vector<ns::Value> intervals) { m_refreshIntervals = std::move(intervals); }
    const std::vector<ns::Value>& soundNames() const { return m_soundNames; }
    void setSoundNames(std::vector<ns::Value> names) { m_soundNames = std::move(names); }
    bool nv_isLoaded() const { return m_isLoaded; }
    void setNv_isLoaded(bool flag) { m_isLoaded = flag; }

private:
    void updateUIWithoutAnimation();

    std::vector<ns::Value> m_refreshIntervals;
    std::vector<ns::Value> m_soundNames;
    bool m_isLoaded = false;
};
