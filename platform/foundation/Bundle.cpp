/*
 * Finds the resources folder by walking up from the executable and loads its property list into a
 * dictionary that later lookups read. The main bundle is located on first use and can be replaced
 * as a whole, while a bundle constructed directly takes the path it is given. When the folder or
 * list cannot be read, a line is logged and the dictionary stays empty.
 */
#include <platform/foundation/Bundle.h>
#include <platform/foundation/Log.h>
#include <platform/foundation/PropertyList.h>

#include <fstream>
#include <sstream>

namespace ns {

namespace {

constexpr const char* kInfoFile = "Info.plist";
constexpr const char* kInstalledResources = "share/dusk-warden/resources";
// From build/tests/ or <prefix>/bin/ the resources are one folder up; a little more leaves room for
// programs in deeper build folders.
constexpr int kFoldersUp = 4;

std::filesystem::path locateMainResources()
{
    auto executable = Bundle::executablePath();
    if (executable.empty()) {
        log("Could not find the program's resources: /proc/self/exe cannot be read");
        return {};
    }
    if (auto resources = Bundle::resourcesForExecutable(executable))
        return *resources;
    log("Could not find the resources of %@: no resources/%@ in the folders above it and no %@", executable.string(), kInfoFile, kInstalledResources);
    return {};
}

}

std::filesystem::path Bundle::executablePath()
{
    // The error_code overload returns an empty path on failure instead of throwing.
    std::error_code ignored;
    return std::filesystem::read_symlink("/proc/self/exe", ignored);
}

Bundle& Bundle::mainBundle()
{
    static Bundle bundle(locateMainResources());
    return bundle;
}

void Bundle::setMainBundleResourcePath(std::filesystem::path resourcePath)
{
    // Assigns into the one static object, so references to the main bundle stay valid and see the
    // new contents. If it was not used before, the executable search still runs once first.
    mainBundle() = Bundle(std::move(resourcePath));
}

Bundle::Bundle(std::filesystem::path resourcePath)
    : m_resourcePath(std::move(resourcePath))
{
    if (m_resourcePath.empty())
        return;
    auto file = m_resourcePath / kInfoFile;
    std::ifstream in(file, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    // Copying through rdbuf leaves the state of `in` alone, so it tells only whether the file
    // opened; an empty file goes to the parser as empty text.
    auto parsed = PropertyList::parseDictionary(in ? bytes.str() : std::string());
    if (!in || !parsed.dictionary) {
        log("Could not read the bundle's %@: %@", file.string(), in ? parsed.error : std::string("it cannot be opened"));
        return;
    }
    m_info = std::move(*parsed.dictionary);
}

std::optional<std::filesystem::path> Bundle::resourcesForExecutable(const std::filesystem::path& executable)
{
    std::error_code ec;
    auto folder = executable.parent_path();
    // Tries the executable's own folder and up to four above it; the nearest match wins. For
    // /opt/app/bin/tool, the second round tests /opt/app/resources, then
    // /opt/app/share/dusk-warden/resources.
    for (int level = 0; level <= kFoldersUp && !folder.empty(); ++level) {
        for (auto candidate : { folder / "resources", folder / kInstalledResources }) {
            if (std::filesystem::is_regular_file(candidate / kInfoFile, ec))
                return candidate;
        }
        // The root is its own parent, so going on would only test it again.
        if (folder == folder.parent_path())
            break;
        folder = folder.parent_path();
    }
    return std::nullopt;
}

Value Bundle::objectForInfoDictionaryKey(const std::string& key) const
{
    auto it = m_info.find(key);
    return it == m_info.end() ? Value() : it->second;
}

std::string Bundle::bundleIdentifier() const
{
    auto identifier = objectForInfoDictionaryKey("CFBundleIdentifier");
    // A value that is not a string counts as no identifier.
    return identifier.string() ? *identifier.string() : std::string();
}

std::optional<std::filesystem::path> Bundle::pathForResource(const std::string& name, const std::string& type) const
{
    if (m_resourcePath.empty() || name.empty())
        return std::nullopt;
    auto path = m_resourcePath / (type.empty() ? name : name + "." + type);
    std::error_code ec;
    // A folder of that name, or a path that cannot be examined, gives none as well.
    if (!std::filesystem::is_regular_file(path, ec))
        return std::nullopt;
    return path;
}

}
