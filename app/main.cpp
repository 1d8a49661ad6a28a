#include <app/Launch.h>
#include <app/SingleInstance.h>

#include <platform/qt/QtBackend.h>

int main(int argc, char** argv)
{
    // NOTE: before Qt and before the settings file: a second start must touch neither.
    auto instance = takeSingleInstanceLock();
    if (instance.alreadyRunning)
        return 0;
    return ns::qt::runApplication(argc, argv, launchTint, instance.lock.get());
}
