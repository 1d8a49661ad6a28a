#include <app/DMGeneralPreferencesViewController.h>

#include <platform/ui/AnimationContext.h>

void DMGeneralPreferencesViewController::awakeFromNib()
{
    NVViewController::awakeFromNib();
    updateUIWithoutAnimation();
    m_isLoaded = true;
}

void DMGeneralPreferencesViewController::nv_viewWillAppear()
{
    // NOTE: the first appearance comes before the load, which refreshes by itself.
    if (m_isLoaded)
        updateUIWithoutAnimation();
}

void DMGeneralPreferencesViewController::updateUIWithoutAnimation()
{
    ns::AnimationContext::runAnimationGroup([this](ns::AnimationContext& group) {
        group.setDuration(0);
        updateUI();
    });
}
