#pragma once

#include <app/MTStatusItem.h>

// The program's status-bar item: its icon also says whether tinting is on, with the "-disabled"
// icons while the tint engine's enabled flag is off.
class XSStatusItem final : public MTStatusItem {
    NS_OBJECT(XSStatusItem, MTStatusItem)
public:
    static std::shared_ptr<XSStatusItem> make() { return MTStatusItem::make<XSStatusItem>(); }

    std::optional<std::string> colorKeyForCurrentState() const override;
    void observeValueForKeyPath(const std::string& key, ns::Object& object, const ns::KeyValueChange& change, const void* context) override;

    XSStatusItem() = default;

protected:
    bool init() override;
};
