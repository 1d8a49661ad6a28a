#include <app/XSIntroModule.h>

#include <platform/graphics/Image.h>
#include <platform/ui/TextField.h>

XSIntroModule::XSIntroModule()
{
    static_cast<void>(ns::TextField::staticClassInfo());
    setModuleImage(ns::Image::imageNamed("module-welcome"));
}
