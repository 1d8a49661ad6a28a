/*
 * Appends a suffix to the icon key chosen by the base class while the engine's enabled flag is
 * off, and asks for a redisplay each time that flag is announced.
 */
#include <app/XSStatusItem.h>

#include <core/NVDuskWarden.h>

namespace {

// Holds its own address, so no other object's address can equal it and the observer can tell this
// observation from those of the base class.
const void* const EngineEnabledContext = &EngineEnabledContext;
constexpr const char* kDisabledSuffix = "-disabled";

}

bool XSStatusItem::init()
{
    if (!MTStatusItem::init())
        return false;
    // Never removed: the item lives as long as the process.
    NVDuskWarden::sharedInstance()->addObserver(shared_from_this(), "enabled", ns::KeyValueObservingOptionNew, EngineEnabledContext);
    return true;
}

std::optional<std::string> XSStatusItem::colorKeyForCurrentState() const
{
    auto key = MTStatusItem::colorKeyForCurrentState();
    if (key && !NVDuskWarden::sharedInstance()->isEnabled())
        *key += kDisabledSuffix;
    return key;
}

void XSStatusItem::observeValueForKeyPath(const std::string& key, ns::Object& object, const ns::KeyValueChange& change, const void* context)
{
    if (context == EngineEnabledContext) {
        requestRedisplay();
        return;
    }
    MTStatusItem::observeValueForKeyPath(key, object, change, context);
}
