#pragma once

#include <optional>

// What a status-bar item asks of its delegate. Both operations are optional: a delegate that does
// not answer menuShouldShow leaves its answer none, and the item then opens no menu.
class MTStatusItemDelegate {
public:
    virtual ~MTStatusItemDelegate() = default;
    // Whether the menu may open now; none: the delegate does not answer.
    virtual std::optional<bool> menuShouldShow() { return std::nullopt; }
    // Declared for delegates; the item never sends it.
    virtual void menuIconWasClicked() { }
};
