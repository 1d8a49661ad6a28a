#include <platform/foundation/Log.h>
#include <platform/qt/QtBackend.h>

#include <QProcess>
#include <QString>
#include <QStringList>

namespace ns::qt {

// NOTE: started directly, never through a shell, and the workspace lets only absolute http and
// https addresses through, so the address is one argument that cannot be read as an option.
void QtBackend::openURL(const std::string& address)
{
    if (!QProcess::startDetached(QStringLiteral("xdg-open"), QStringList { QString::fromStdString(address) }))
        log("Workspace: could not start xdg-open for \"%@\".", address);
}

}
