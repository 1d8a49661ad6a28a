#pragma once

#include <platform/foundation/Screen.h>

#include <cstdint>
#include <optional>
#include <string>

// The screen's identifier: the display's product id OR its vendor id (a missing one counts as 0),
// -1 for a screen without a display number. The ids are not shifted apart, so two monitors of one
// model share an identifier.
std::int64_t nv_uid(const ns::Screen&);

// The display's product name in the preferred localisation; none when the screen has no display
// number or the display gave no name. A name that is present but empty comes back empty.
std::optional<std::string> nv_screenName(const ns::Screen&);
