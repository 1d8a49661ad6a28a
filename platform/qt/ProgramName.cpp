/*
 * Reads the name from the main bundle at each call; a missing or empty string falls through to
 * Qt's.
 */
#include <platform/qt/ProgramName.h>

#include <platform/foundation/Bundle.h>

#include <QCoreApplication>

namespace ns::qt {

QString programName()
{
    auto name = Bundle::mainBundle().objectForInfoDictionaryKey("CFBundleName");
    if (name.string() && !name.string()->empty())
        return QString::fromStdString(*name.string());
    return QCoreApplication::applicationName();
}

}
