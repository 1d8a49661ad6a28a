/*
 * Makes page controllers by class and finds each one's interface file by walking up its base
 * classes. controller() sets up the cache, looks the class name up there and falls back to
 * nibName(). Only names that were found are recorded, so a class without a file is searched for
 * again on each call.
 */
#include <kit/NVNavigationController.h>
#include <kit/NVViewController.h>
#include <kit/NVWindowController.h>

#include <platform/foundation/Bundle.h>
#include <platform/ui/Window.h>
#include <platform/ui/Application.h>
#include <platform/ui/InterfaceFile.h>
#include <platform/ui/View.h>

#include <map>
#include <mutex>

namespace {

using XibCache = std::map<std::string, std::string>;

// The optional is empty until setupXibCacheIfNeeded has run, which must come before controller()
// dereferences it.
std::optional<XibCache>& xibCache()
{
    static std::optional<XibCache> cache;
    return cache;
}

}

void NVViewController::setupXibCacheIfNeeded()
{
    static std::once_flag once;
    std::call_once(once, [] { xibCache().emplace(); });
}

std::optional<std::string> NVViewController::cachedNibName(const std::string& className)
{
    auto& cache = xibCache();
    if (!cache)
        return std::nullopt;
    auto it = cache->find(className);
    return it == cache->end() ? std::nullopt : std::optional(it->second);
}

std::optional<std::string> NVViewController::nibName(const ns::ClassInfo& cls)
{
    auto& platformBase = ns::ViewController::staticClassInfo();
    auto& bundle = ns::Bundle::mainBundle();
    // If C derives from B and only B has a file, C misses and B's name is returned; controller()
    // then caches B's name under C.
    for (auto c = &cls; c && c != &platformBase; c = c->base()) {
        if (bundle.pathForResource(c->name(), ns::InterfaceFile::Type))
            return c->name();
    }
    return std::nullopt;
}

std::shared_ptr<NVViewController> NVViewController::controller(const ns::ClassInfo& cls)
{
    setupXibCacheIfNeeded();
    auto& cache = *xibCache();
    std::optional<std::string> name;
    if (auto it = cache.find(cls.name()); it != cache.end())
        name = it->second;
    else if ((name = nibName(cls)))
        cache.emplace(cls.name(), *name);
    auto instance = std::dynamic_pointer_cast<NVViewController>(cls.make());
    // The instance is null when the class made no NVViewController; without a name it is returned
    // with no interface file set.
    if (instance && name && !name->empty())
        instance->setNibName(*name);
    return instance;
}

void NVViewController::awakeFromNib()
{
    ns::ViewController::awakeFromNib();
    if (m_viewHasLoaded)
        return;
    // The flag is set after the hook, so nv_viewHasLoaded() still answers false inside it.
    nv_viewDidLoad();
    m_viewHasLoaded = true;
}

std::shared_ptr<ns::Window> NVViewController::parentWindow()
{
    if (auto window = m_parentWindow.lock())
        return window;
    if (auto v = view(); v && v->window())
        return v->window();
    return ns::Application::sharedApplication()->mainWindow();
}
