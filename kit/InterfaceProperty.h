#pragma once

#include <optional>
#include <utility>

// Hands an interface-file value to its setter when the text gave one; false, for the loader to
// report, when it did not.
template<class T, class Setter>
bool applyInterfaceValue(std::optional<T> value, Setter&& set)
{
    if (!value)
        return false;
    std::forward<Setter>(set)(std::move(*value));
    return true;
}
