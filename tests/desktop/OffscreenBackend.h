#pragma once

#include <platform/qt/QtBackend.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace dw::test {

// Installs the Qt backend on Qt's offscreen platform (`platform` may add its options), with its
// runtime folder in `folder` and no system bus; false when Qt could not start. `argv` must outlive it.
inline bool installOffscreenBackend(const std::filesystem::path& folder, const std::string& platform, char** argv)
{
    setenv("QT_QPA_PLATFORM", platform.c_str(), 1);
    setenv("XDG_RUNTIME_DIR", folder.c_str(), 1);
    setenv("DBUS_SYSTEM_BUS_ADDRESS", ("unix:path=" + (folder / "no-bus").string()).c_str(), 1);
    auto backend = ns::qt::QtBackend::create(1, argv);
    if (!backend)
        return false;
    ns::Backend::install(std::move(backend));
    return true;
}

}
