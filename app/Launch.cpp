/*
 * Carries the stored settings over to the shared tint engine one setter at a time; launchTint then
 * also starts the engine.
 */
#include <app/Launch.h>

#include <core/NVDuskWarden.h>
#include <core/XSUserDefaults.h>

void pushStoredSettingsIntoEngine()
{
    auto settings = XSUserDefaults::standardUserDefaults();
    auto engine = NVDuskWarden::sharedInstance();
    engine->setEnabled(settings->isEnabled(), true);
    engine->setTintColor(settings->tintColor());
    engine->setAlphaValue(settings->alphaValue());
    engine->setScheduleEnabled(settings->scheduleEnabled());
    engine->setStartTime(settings->startTime());
    engine->setEndTime(settings->endTime());
}

void launchTint()
{
    pushStoredSettingsIntoEngine();
    // The silent push leaves the engine stopped, so starting it takes this separate call.
    if (XSUserDefaults::standardUserDefaults()->isEnabled())
        NVDuskWarden::sharedInstance()->start();
}
