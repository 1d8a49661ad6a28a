#include <app/AppDelegate.h>
#include <app/SingleInstance.h>

#include <platform/qt/QtBackend.h>
#include <platform/ui/Application.h>

int main(int argc, char** argv)
{
    // NOTE: before Qt and before the settings file: a second start must touch neither.
    auto instance = takeSingleInstanceLock();
    if (instance.alreadyRunning)
        return 0;
    // NOTE: the main interface file makes its delegate by class name: the class must be linked in.
    static_cast<void>(AppDelegate::staticClassInfo());
    return ns::qt::runApplication(argc, argv, [] {
        if (!ns::Application::sharedApplication()->launchWithMainInterfaceFile(ns::MainInterfaceFileName))
            ns::Application::sharedApplication()->terminate(nullptr);
    }, instance.lock.get());
}
