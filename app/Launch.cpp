#include <app/Launch.h>

#include <core/NVDuskWarden.h>
#include <core/XSUserDefaults.h>

void launchTint()
{
    auto settings = XSUserDefaults::standardUserDefaults();
    auto engine = NVDuskWarden::sharedInstance();
    // NOTE: the enabled flag goes in silently first; the engine starts only below, once every
    // other setting is in place.
    engine->setEnabled(settings->isEnabled(), true);
    engine->setTintColor(settings->tintColor());
    engine->setAlphaValue(settings->alphaValue());
    engine->setScheduleEnabled(settings->scheduleEnabled());
    engine->setStartTime(settings->startTime());
    engine->setEndTime(settings->endTime());
    if (settings->isEnabled())
        engine->start();
}
