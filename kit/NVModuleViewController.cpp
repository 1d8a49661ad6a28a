/*
 * Stores the module's visible flag and passes it to the navigation controller, which hands it on
 * to its stack.
 */
#include <kit/NVModuleViewController.h>
#include <kit/NVNavigationController.h>

void NVModuleViewController::awakeFromNib()
{
    NVViewController::awakeFromNib();
    // The flag may have been set before there was a navigation controller, so it is sent after
    // loading too.
    if (auto navigation = navigationController())
        navigation->setIsVisible(m_moduleIsVisible);
}

void NVModuleViewController::setModuleIsVisible(bool visible)
{
    m_moduleIsVisible = visible;
    if (auto navigation = navigationController())
        navigation->setIsVisible(visible);
}
