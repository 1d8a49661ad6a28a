/*
 * Makes sure text fields are registered for the page's interface file.
 */
#include <app/XSIntroModule.h>

#include <platform/ui/TextField.h>

XSIntroModule::XSIntroModule()
{
    static_cast<void>(ns::TextField::staticClassInfo());
}
