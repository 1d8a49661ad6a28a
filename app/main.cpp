#include <app/Launch.h>

#include <platform/qt/QtBackend.h>

int main(int argc, char** argv)
{
    return ns::qt::runApplication(argc, argv, launchTint);
}
