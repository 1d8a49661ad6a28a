#pragma once

#include <QString>

namespace ns::qt {

// The program's name as a person reads it (the bundle's CFBundleName, "Dusk Warden"), for the
// titles the desktop shows of windows and icons that have no title of their own; Qt's application
// name when the bundle has none.
QString programName();

}
