#pragma once

#include <platform/ui/Backend.h>

#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <vector>

struct _XDisplay;

namespace ns::qt {

// The display information record from a display's EDID block: the product code (bytes 10-11,
// little-endian), the manufacturer id (bytes 8-9, in the big-endian order the block stores it, as
// the display reports it, e.g. 0x0610 for "APP") and the name of the 0xFC descriptor. A block that
// is too short or has no EDID header gives the record without ids.
DisplayInfo parseEdid(std::span<const std::uint8_t> edid);

// The EDID of the first output of every XRandR monitor that has one, by monitor name (Qt names
// screens after their monitor); monitors without an output or the property are left out.
std::map<std::string, std::vector<std::uint8_t>> readEdids(_XDisplay*);

}
