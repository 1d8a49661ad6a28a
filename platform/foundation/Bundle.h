#pragma once

#include <platform/foundation/Value.h>

#include <filesystem>
#include <optional>
#include <string>

namespace ns {

// The program's resources folder and its Info.plist.
class Bundle {
public:
    // The running program's bundle. Its resources are found next to the executable: in the build
    // tree, a resources/ folder holding Info.plist a few folders up; installed, <prefix>/bin/... with
    // <prefix>/share/dusk-warden/resources.
    static Bundle& mainBundle();
    // Points the main bundle at another resources folder (tests with resources of their own).
    static void setMainBundleResourcePath(std::filesystem::path resourcePath);

    // A bundle on a resources folder; its Info.plist is read now. An empty path is a bundle without
    // resources.
    explicit Bundle(std::filesystem::path resourcePath);

    // The running program's file; empty when the system does not say.
    static std::filesystem::path executablePath();

    // The resources folder for a program at that path, or none.
    static std::optional<std::filesystem::path> resourcesForExecutable(const std::filesystem::path& executable);

    const std::filesystem::path& resourcePath() const { return m_resourcePath; }
    const Dictionary& infoDictionary() const { return m_info; }
    Value objectForInfoDictionaryKey(const std::string& key) const;
    // "CFBundleIdentifier", or empty text when Info.plist has none.
    std::string bundleIdentifier() const;

    // The file `name.type` in the resources folder (`name` alone when the type is empty), if it exists.
    std::optional<std::filesystem::path> pathForResource(const std::string& name, const std::string& type) const;

private:
    std::filesystem::path m_resourcePath;
    Dictionary m_info;
};

}
